#include "Subsystems.h"

namespace platform::subsystems {

bool bootTelephony(const DeviceOptions&) { return true; }

void shutdownTelephony() {}

}  // namespace platform::subsystems
