#include "Subsystems.h"

namespace platform::subsystems {

bool bootRegistry(const DeviceOptions&) { return true; }

void shutdownRegistry() {}

}  // namespace platform::subsystems
