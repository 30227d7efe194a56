// Script lines driving the program itself: its main window and every dialog it opens (area
// codes, private subscribers, extended search, options, about, call history) take taps,
// keys, texts and selections in any order, and the program ends when the lines do.

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "FuzzFolder.h"
#include "app/EntryPoint.h"
#include "platform/Device.h"
#include "platform/Resources.h"
#include "resources/ProgramResources.h"
#include "script/LineInput.h"
#include "script/ScriptCommands.h"
#include "script/ScriptRunner.h"
#include "telephony/LineMonitor.h"

namespace {

// Commands that start processes or wait stay out: they test the machine, not the dialogs.
bool leftOut(std::string_view line) {
  std::size_t start = line.find_first_not_of(" \t");
  if (start == std::string_view::npos) return false;
  line.remove_prefix(start);
  return line.starts_with("start-second") || line.starts_with("sleep") || line.starts_with("exec");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static FuzzFolder f;
  static std::shared_ptr<const platform::ResourceTable> resources = buildProgramResources();
  platform::DeviceOptions options;
  options.root = f.path();
  if (!platform::bootDevice(options)) std::abort();
  platform::script::setScriptOutput({[](std::string_view) {}, [](std::string_view) {}});
  HINSTANCE instance = platform::registerModule(resources);

  // The window comes out of the tray first, so that the lines reach it.
  std::string script = "tray 5000\n";
  std::string_view text(reinterpret_cast<const char*>(data), size);
  for (int lines = 0; !text.empty() && lines < 64; ++lines) {
    std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!leftOut(line)) script += std::string(line) + "\n";
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  std::vector<std::unique_ptr<platform::script::LineInput>> inputs;
  inputs.push_back(std::make_unique<platform::script::TextLines>(script));
  platform::script::ScriptRunner runner(std::move(inputs));
  runner.start();
  runProgram(instance);
  runner.stop();
  // The monitor lives as long as the program's process; here a process runs it many times.
  delete lineMonitor;
  lineMonitor = nullptr;
  platform::shutdownDevice();
  return 0;
}
