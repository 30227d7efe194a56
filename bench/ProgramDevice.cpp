/*
 * Runs the program inside the benchmark process and lets a script call the measuring code from
 * within its loop. Settings are written once per process; each run then boots the device, resets
 * the program's globals, starts the script and enters runProgram, which returns when the program
 * ends. Afterwards the device is shut down and the plain root set again.
 */
#include "ProgramDevice.h"

#include <memory>
#include <vector>

#include "BenchDirectory.h"
#include "app/EntryPoint.h"
#include "app/MainWindow.h"
#include "dialogbase/MainWindowHandle.h"
#include "platform/Device.h"
#include "platform/FileSystem.h"
#include "platform/Resources.h"
#include "platform/Script.h"
#include "resources/ProgramResources.h"
#include "script/LineInput.h"
#include "script/ScriptRunner.h"
#include "settings/Settings.h"
#include "settings/Theme.h"
#include "telephony/LineMonitor.h"

namespace {

constexpr const char* benchCommand = "bench";

bool bootOnBenchRoot() {
  platform::DeviceOptions options;
  options.root = BenchDirectory::get().root;
  return platform::bootDevice(options);
}

// The directory benchmarks expect the root as BenchDirectory leaves it.
void restoreBenchRoot() {
  platform::shutdownDevice();
  platform::setDeviceRoot(BenchDirectory::get().root, platform::NameMatching::exact);
}

void writeBenchSettings() {
  // The static initialiser does the work on the first call and keeps its result, so later runs
  // find the settings in place.
  static const bool written = [] {
    if (!bootOnBenchRoot()) return false;
    Settings record{};
    setDefaultSettings(record);
    copySettingsText(record.Path, BenchDirectory::folder);
    const bool ok = writeSettings(record) == 1;
    restoreBenchRoot();
    return ok;
  }();
  if (!written) std::abort();
}

}  // namespace

int ProgramDevice::runInProcess(std::string_view script, const std::function<void()>& measure) {
  writeBenchSettings();
  if (!bootOnBenchRoot()) std::abort();
  static std::shared_ptr<const platform::ResourceTable> resources = buildProgramResources();
  HINSTANCE instance = platform::registerModule(resources);
  mainWindowState = {};
  mainWindowHandle = nullptr;
  // The globals outlive a run in this process, so what an earlier run left is cleared before the
  // program starts again.
  delete lineMonitor;
  lineMonitor = nullptr;
  // The command holds measure by reference, so it is unregistered before this function returns.
  platform::registerScriptCommand(benchCommand, [&measure](std::string_view) {
    measure();
    return std::string();
  });
  std::vector<std::unique_ptr<platform::script::LineInput>> inputs;
  inputs.push_back(std::make_unique<platform::script::TextLines>(script));
  platform::script::ScriptRunner runner(std::move(inputs));
  runner.start();
  const int result = runProgram(instance);
  runner.stop();
  platform::unregisterScriptCommand(benchCommand);
  releaseTheme();
  restoreBenchRoot();
  return result;
}

const std::string& ProgramDevice::rootForProcess() {
  writeBenchSettings();
  static const std::string root = BenchDirectory::get().root.string();
  return root;
}
