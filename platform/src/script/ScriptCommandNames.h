#pragma once
// The names of the commands that subsystems registered, in the order of registration.

#include <string>
#include <vector>

namespace platform::script {

std::vector<std::string> registeredCommandNames();

}  // namespace platform::script
