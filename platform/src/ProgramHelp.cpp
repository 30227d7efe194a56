/*
 * Keeps the program's help text and options in function-local statics, made on first use, so that
 * code running before main can register options whatever the order of static initialisation.
 */
#include "platform/ProgramHelp.h"

#include <utility>

namespace platform {
namespace {

std::string& text() {
  static std::string help;
  return help;
}

std::vector<ProgramOption>& options() {
  static std::vector<ProgramOption> registered;
  return registered;
}

}  // namespace

void setProgramOptionsHelp(std::string help) { text() = std::move(help); }

const std::string& programOptionsHelp() { return text(); }

void addProgramOption(ProgramOption option) { options().push_back(std::move(option)); }

const std::vector<ProgramOption>& programOptions() { return options(); }

}  // namespace platform
