/*
 * Keeps the switches in order of registration, in a list made on first use; a repeated label is
 * added again.
 */
#include "platform/ProgramSwitches.h"

namespace platform {
namespace {

std::vector<ProgramSwitch>& registered() {
  static std::vector<ProgramSwitch> switches;
  return switches;
}

}  // namespace

void registerProgramSwitch(ProgramSwitch programSwitch) { registered().push_back(std::move(programSwitch)); }

const std::vector<ProgramSwitch>& programSwitches() { return registered(); }

}  // namespace platform
