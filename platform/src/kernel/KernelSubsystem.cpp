/*
 * Brings the kernel part of the device up and down. Boot empties the mutex table, restarts the
 * tick count and prepares the run-time folder, and only then publishes the open-handle counts as a
 * dump section and runs the first-start hook. A folder that cannot be used ends the boot before
 * either of those two steps.
 */
#include "Subsystems.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "kernel/FirstStart.h"
#include "kernel/Mutexes.h"
#include "kernel/TickCount.h"
#include "messages/Messages.h"
#include "platform/DeviceObjects.h"
#include "platform/FileSystem.h"
#include "platform/Script.h"

namespace platform::subsystems {
namespace {

constexpr const char* dumpKey = "handles";

// Open device objects, so that a script can check that the program closes what it opens.
std::string dumpHandles() {
  return "{\"find\":" + std::to_string(openFindHandles()) + ",\"mutex\":" + std::to_string(openMutexHandles()) +
         ",\"registryKey\":" + std::to_string(openRegistryKeys()) + "}";
}

}  // namespace

bool bootKernel(const DeviceOptions&) {
  kernel::closeAllMutexes();
  kernel::restartTickCount();
  if (std::string why = kernel::makeRunFolder(); !why.empty()) {
    std::fprintf(stderr, "%s\n",
                 messages::fill(messages::tr("device: the run-time folder %1 cannot be used: %2"), {runFolder()->string(), why})
                     .c_str());
    return false;
  }
  registerDumpSection(dumpKey, dumpHandles);
  // Comes last, so the hook finds the run-time folder and the tick count ready.
  kernel::runFirstStartIfNew();
  return true;
}

void shutdownKernel() {
  unregisterDumpSection(dumpKey);
  kernel::closeAllMutexes();
}

}  // namespace platform::subsystems
