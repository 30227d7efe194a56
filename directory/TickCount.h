#pragma once
// Milliseconds since an arbitrary start, in 32 bits that wrap, as the device counts them.
// Tests set their own source.

#include <ctime>
#include <functional>

#include "device/types.h"

using TickSource = std::function<DWORD()>;

namespace tick {

// Set while a test's source replaces the clock.
extern bool sourceSet;
DWORD fromSource();

}  // namespace tick

// The search reads the tick after every entry, so the usual path is one read of the coarse
// monotonic clock, inline (millisecond ticks need no finer clock).
inline DWORD tickCount() {
  if (tick::sourceSet) [[unlikely]]
    return tick::fromSource();
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
  return static_cast<DWORD>(static_cast<unsigned long long>(now.tv_sec) * 1000u +
                            static_cast<unsigned long>(now.tv_nsec) / 1000000u);
}

// An empty source restores the steady clock.
void setTickSource(TickSource source);
