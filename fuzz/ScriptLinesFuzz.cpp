// Script lines as a person or a file gives them: every command refuses what it cannot carry
// out with a message, on a booted device with no program.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "FuzzFolder.h"
#include "platform/Device.h"
#include "script/ScriptCommands.h"

namespace {

void bootOnce() {
  static FuzzFolder f;
  static bool booted = [] {
    platform::DeviceOptions options;
    options.root = f.path();
    if (!platform::bootDevice(options)) std::abort();
    platform::script::setScriptOutput({[](std::string_view) {}, [](std::string_view) {}});
    return true;
  }();
  (void)booted;
}

// Commands that start processes or wait stay out: they test the machine, not the parser.
bool leftOut(std::string_view line) {
  std::size_t start = line.find_first_not_of(" \t");
  if (start == std::string_view::npos) return false;
  line.remove_prefix(start);
  return line.starts_with("start-second") || line.starts_with("sleep");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  bootOnce();
  std::string_view text(reinterpret_cast<const char*>(data), size);
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!leftOut(line)) platform::script::runCommand(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return 0;
}
