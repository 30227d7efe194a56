#include "Subsystems.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>

#include "kernel/FirstStart.h"
#include "kernel/Mutexes.h"
#include "kernel/TickCount.h"
#include "platform/FileSystem.h"

namespace platform::subsystems {
namespace {

// The run-time folder must be a real folder of the root: a link there would put the lock
// files somewhere else.
bool makeRunFolder() {
  std::optional<std::filesystem::path> folder = runFolder();
  if (!folder) return true;
  if (mkdir(folder->c_str(), 0700) != 0 && errno != EEXIST) return false;
  struct stat st {};
  if (lstat(folder->c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    std::fprintf(stderr, "device: %s is not a folder\n", folder->c_str());
    return false;
  }
  return true;
}

}  // namespace

bool bootKernel(const DeviceOptions&) {
  kernel::closeAllMutexes();
  kernel::restartTickCount();
  if (!makeRunFolder()) return false;
  kernel::runFirstStartIfNew();
  return true;
}

void shutdownKernel() { kernel::closeAllMutexes(); }

}  // namespace platform::subsystems
