#include "Subsystems.h"

namespace platform::subsystems {

bool bootPhone(const DeviceOptions&) { return true; }

void shutdownPhone() {}

}  // namespace platform::subsystems
