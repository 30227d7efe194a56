#pragma once
// The device's command-line options. Every option is a row of one table (CommandLine.cpp):
// an option that no row names is refused, before anything is made.

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Device.h"

namespace platform::launcher {

struct CommandLine {
  DeviceOptions device;
  bool help = false;
  bool viewGiven = false;  // --view was given; else the launcher picks the view
  bool version = false;
  bool strict = false;  // the first script line that cannot be carried out ends the run
  // The device has work of its own with nothing shown (--view none given, or a row that sets
  // it: a real line to watch), so it may run where there is no terminal, desktop or script.
  bool unattended = false;
  std::string error;  // empty when the options are sound
};

// One option: its name, the name of its value in the usage (empty for a flag), its lines of
// the usage, and what it does with its value; apply returns an error, or empty when sound.
struct OptionRow {
  std::string_view name;
  std::string_view valueName;
  std::string_view help;
  std::string (*apply)(CommandLine& line, const std::string& value);
};
std::span<const OptionRow> optionTable();

// args without the program name. env is asked for XDG_DATA_HOME and HOME.
CommandLine parseCommandLine(const std::vector<std::string>& args,
                             const std::string& xdgDataHome, const std::string& home);
std::string usageText(const std::string& programName);
// The program's name, version and licence.
std::string versionText(const std::string& programName);

// Exit statuses of the launcher, apart from the program's own results (0 for a second start,
// 1 for its normal end).
inline constexpr int badOptions = 2;
// The answer to --help or --version could not be written: as kestreldir's file errors.
inline constexpr int unwrittenAnswer = 2;
// --strict ended the run at a script line.
inline constexpr int strictScriptFailed = 3;
// The device could not start: its root cannot be used, the view cannot open, or there is
// nothing to show the program on.
inline constexpr int cannotStart = 4;

}  // namespace platform::launcher
