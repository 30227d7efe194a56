#pragma once
// The commands that subsystems registered, in the order of registration.

#include <string>
#include <vector>

namespace platform::script {

std::vector<std::string> registeredCommandNames();
// Their usage texts, for those that gave one.
std::vector<std::string> registeredCommandUsages();

}  // namespace platform::script
