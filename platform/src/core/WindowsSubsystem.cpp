#include "Subsystems.h"

namespace platform::subsystems {

bool bootWindows(const DeviceOptions&) { return true; }

void shutdownWindows() {}

}  // namespace platform::subsystems
