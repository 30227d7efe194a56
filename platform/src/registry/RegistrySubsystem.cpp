/*
 * Ties the registry hive to the device's life: boot opens registry.sqlite3 under the device root
 * and registers its dump section, and shutdown removes that section before the hive is detached.
 */
#include "Subsystems.h"

#include "platform/Script.h"
#include "registry/Hive.h"
#include "registry/Registry.h"

namespace platform::subsystems {
namespace {
constexpr const char* dumpKey = "registry";
}  // namespace

bool bootRegistry(const DeviceOptions& options) {
  registry::attachHive(registry::Hive::open(options.root / "registry.sqlite3"));
  registerDumpSection(dumpKey, registry::dumpRegistry);
  return true;
}

void shutdownRegistry() {
  unregisterDumpSection(dumpKey);
  registry::detachHive();
}

}  // namespace platform::subsystems
