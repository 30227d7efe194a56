#pragma once
// The device's clock for GetTickCount, started anew with every boot.

namespace platform::kernel {

void restartTickCount();
// Moves the device's clock on without waiting: work the simulated hardware reports as having
// taken time (the telephony service answering that it is re-initialising) takes it here.
void advanceTickCount(unsigned milliseconds);

}  // namespace platform::kernel
