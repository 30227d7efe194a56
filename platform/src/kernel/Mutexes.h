#pragma once
// The named mutexes this process holds, ended with the device.

#include <string>

namespace platform::kernel {

void closeAllMutexes();
// Makes <root>/.run when missing. False when it cannot be made or is no real folder (a link
// there would put the lock files somewhere else).
std::string makeRunFolder();

}  // namespace platform::kernel
