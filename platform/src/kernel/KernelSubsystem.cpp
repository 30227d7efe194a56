#include "Subsystems.h"

#include <cstdio>

#include "kernel/FirstStart.h"
#include "kernel/Mutexes.h"
#include "kernel/TickCount.h"
#include "platform/FileSystem.h"

namespace platform::subsystems {

bool bootKernel(const DeviceOptions&) {
  kernel::closeAllMutexes();
  kernel::restartTickCount();
  if (!kernel::makeRunFolder()) {
    std::fprintf(stderr, "device: the run-time folder %s cannot be made\n", runFolder()->c_str());
    return false;
  }
  kernel::runFirstStartIfNew();
  return true;
}

void shutdownKernel() { kernel::closeAllMutexes(); }

}  // namespace platform::subsystems
