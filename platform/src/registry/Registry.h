#pragma once
// The hive that the registry functions work on, attached while the device runs.

#include <memory>

namespace platform::registry {

class Hive;

void attachHive(std::unique_ptr<Hive> hive);
// Closes every open key and the hive.
void detachHive();

}  // namespace platform::registry
