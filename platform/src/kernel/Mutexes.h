#pragma once
// The named mutexes this process holds, ended with the device.

namespace platform::kernel {

void closeAllMutexes();
// Makes <root>/.run when missing. False when it cannot be made or is no real folder (a link
// there would put the lock files somewhere else).
bool makeRunFolder();

}  // namespace platform::kernel
