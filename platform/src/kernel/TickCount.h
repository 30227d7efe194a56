#pragma once
// The device's clock for GetTickCount, started anew with every boot.

namespace platform::kernel {

void restartTickCount();

}  // namespace platform::kernel
