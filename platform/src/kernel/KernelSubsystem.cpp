#include "Subsystems.h"

namespace platform::subsystems {

bool bootKernel(const DeviceOptions&) { return true; }

void shutdownKernel() {}

}  // namespace platform::subsystems
