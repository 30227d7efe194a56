#pragma once
// The simulated screen and its metrics.

#include "platform/Model.h"

namespace platform::core {

ScreenSize screenSize();
void resetScreen(int width, int height);

}  // namespace platform::core
