#include "platform/Device.h"

#include <cstdio>

#include "Subsystems.h"

namespace platform {
namespace {

struct Stage {
  const char* name;
  bool (*boot)(const DeviceOptions&);
  void (*shutdown)();
};

constexpr Stage stages[] = {
    {"files", subsystems::bootFiles, subsystems::shutdownFiles},
    {"registry", subsystems::bootRegistry, subsystems::shutdownRegistry},
    {"kernel", subsystems::bootKernel, subsystems::shutdownKernel},
    {"windows", subsystems::bootWindows, subsystems::shutdownWindows},
    {"ipc", subsystems::bootIpc, subsystems::shutdownIpc},
    {"telephony", subsystems::bootTelephony, subsystems::shutdownTelephony},
    {"phone", subsystems::bootPhone, subsystems::shutdownPhone},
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
      std::fprintf(stderr, "device: cannot start the %s subsystem\n", stage.name);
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
