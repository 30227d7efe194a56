#pragma once
// The hive that the registry functions work on, attached while the device runs.

#include <memory>
#include <string>

namespace platform::registry {

class Hive;

void attachHive(std::unique_ptr<Hive> hive);
// Closes every open key and the hive.
void detachHive();
// The dump's view of the registry: {"<key>": {"<name>": {"type": n, "data": "<hex>", and
// "text" for a string or "number" for a DWORD}}}; null while no hive is attached.
std::string dumpRegistry();

}  // namespace platform::registry
