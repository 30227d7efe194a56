#include "platform/ProgramHelp.h"

namespace platform {
namespace {

std::string& text() {
  static std::string help;
  return help;
}

}  // namespace

void setProgramOptionsHelp(std::string help) { text() = std::move(help); }

const std::string& programOptionsHelp() { return text(); }

}  // namespace platform
