#include "Subsystems.h"

#include "registry/Hive.h"
#include "registry/Registry.h"

namespace platform::subsystems {

bool bootRegistry(const DeviceOptions& options) {
  registry::attachHive(registry::Hive::open(options.root / "registry.sqlite3"));
  return true;
}

void shutdownRegistry() { registry::detachHive(); }

}  // namespace platform::subsystems
