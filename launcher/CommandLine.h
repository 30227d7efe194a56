#pragma once
// The device's own command-line options; everything else is left to the program.

#include <string>
#include <vector>

#include "platform/Device.h"

namespace platform::launcher {

struct CommandLine {
  DeviceOptions device;
  bool help = false;
  bool viewGiven = false;  // --view was given; else the launcher picks the view
  bool version = false;
  bool strict = false;  // the first script line that cannot be carried out ends the run
  std::string error;  // empty when the options are sound
};

// args without the program name. env is asked for XDG_DATA_HOME and HOME.
CommandLine parseCommandLine(const std::vector<std::string>& args,
                             const std::string& xdgDataHome, const std::string& home);
std::string usageText(const std::string& programName);
// The program's name and version, one line.
std::string versionText(const std::string& programName);

// The exit status of a run that --strict ended at a script line, apart from the program's
// own results and the launcher's 1 (cannot start) and 2 (bad options).
inline constexpr int strictScriptFailed = 3;

}  // namespace platform::launcher
