#pragma once
// On-off settings of the running program that a view may offer beside the screen (the
// desktop window's phone panel): each with its label, its state as the program reads it and
// how the program sets it. Registered by the program before the device runs; read and set on
// the device's loop.

#include <functional>
#include <string>
#include <vector>

namespace platform {

struct ProgramSwitch {
  std::string label;
  std::function<bool()> isOn;
  std::function<bool(bool on)> set;  // false when it could not be set
};

void registerProgramSwitch(ProgramSwitch programSwitch);
const std::vector<ProgramSwitch>& programSwitches();

}  // namespace platform
