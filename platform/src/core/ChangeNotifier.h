#pragma once
// Announces changes of the device model to its listeners.

#include "platform/Model.h"

namespace platform::core {

void announce(const Change& change);
// A change of a window or, for a control, of the control within its window.
void announceWindowChange(HWND window);
void resetChangeListeners();

}  // namespace platform::core
