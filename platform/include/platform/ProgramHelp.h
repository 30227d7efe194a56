#pragma once
// The options the program running on the device takes: lines that the device's --help prints
// after its own options (empty for none), and their names, which the device's command line
// accepts and hands to the program with their values; it refuses every other option.

#include <string>
#include <vector>

namespace platform {

void setProgramOptionsHelp(std::string text);
const std::string& programOptionsHelp();

struct ProgramOption {
  std::string name;  // as typed: "--plan"
  bool takesValue = false;
};
// Registered by the program before main runs.
void addProgramOption(ProgramOption option);
const std::vector<ProgramOption>& programOptions();

}  // namespace platform
