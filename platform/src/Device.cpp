/*
 * Boots the device by running a table of stages in order, and shuts it down by walking the same
 * table backwards. The count of booted stages links the two: booting raises it and shutting down
 * lowers it to zero. Booting a device that is already up shuts it down first.
 */
#include "platform/Device.h"

#include <cstdio>

#include "Subsystems.h"
#include "messages/Messages.h"

namespace platform {
namespace {

struct Stage {
  const char* name;
  bool (*boot)(const DeviceOptions&);
  void (*shutdown)();
  bool saysWhy;  // its boot writes its own line naming what failed and why
};

constexpr Stage stages[] = {
    {"files", subsystems::bootFiles, subsystems::shutdownFiles, true},
    {"registry", subsystems::bootRegistry, subsystems::shutdownRegistry, false},
    {"kernel", subsystems::bootKernel, subsystems::shutdownKernel, true},
    {"windows", subsystems::bootWindows, subsystems::shutdownWindows, false},
    {"ipc", subsystems::bootIpc, subsystems::shutdownIpc, false},
    {"telephony", subsystems::bootTelephony, subsystems::shutdownTelephony, false},
    {"phone", subsystems::bootPhone, subsystems::shutdownPhone, false},
};

DeviceOptions current;
int bootedStages = 0;
bool booted = false;

}  // namespace

bool bootDevice(const DeviceOptions& options) {
  if (booted) shutdownDevice();
  current = options;
  for (const Stage& stage : stages) {
    if (!stage.boot(current)) {
      if (!stage.saysWhy) std::fprintf(stderr, "%s\n", messages::fill(messages::tr("device: cannot start the %1 subsystem"), {stage.name}).c_str());
      // The failed stage is not counted, so its own shutdown does not run: when registry fails,
      // the count is 1 and files alone is shut down.
      shutdownDevice();
      return false;
    }
    ++bootedStages;
  }
  booted = true;
  return true;
}

void shutdownDevice() {
  while (bootedStages > 0) {
    --bootedStages;
    stages[bootedStages].shutdown();
  }
  booted = false;
}

bool deviceBooted() { return booted; }

const DeviceOptions& deviceOptions() { return current; }

}  // namespace platform
