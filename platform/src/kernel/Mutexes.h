#pragma once
// The named mutexes this process holds, ended with the device.

namespace platform::kernel {

void closeAllMutexes();

}  // namespace platform::kernel
