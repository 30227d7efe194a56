#pragma once
// Milliseconds since an arbitrary start, in 32 bits that wrap, as the device counts them.
// Tests set their own source.

#include <functional>

#include "device/types.h"

using TickSource = std::function<DWORD()>;

DWORD tickCount();
// An empty source restores the steady clock.
void setTickSource(TickSource source);
