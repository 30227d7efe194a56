#pragma once
// Lines that the device's --help prints after its own options: the options the program
// running on the device takes. Empty for none.

#include <string>

namespace platform {

void setProgramOptionsHelp(std::string text);
const std::string& programOptionsHelp();

}  // namespace platform
