// The program's own paths on the device: its start until it has settled, the popup key during
// a call, and the typed lookup.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "BenchDirectory.h"
#include "ProgramDevice.h"
#include "dialogbase/MainWindowHandle.h"
#include "device/winuser.h"
#include "platform/EventSource.h"
#include "platform/Input.h"
#include "platform/Pump.h"
#include "platform/Utf.h"
#include "resources/ResourceIds.h"
#include "telephony/CallUiState.h"
#include "telephony/SubscriberText.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

struct ChildRun {
  bool spawned = false;
  double seconds = 0;   // from before the spawn to the end of the first line of output
  std::string firstLine;
  int exitCode = -1;
};

// Runs the program binary with args, its standard output read up to the first line.
ChildRun runChild(std::vector<std::string> args) {
  ChildRun run;
  int out[2];
  if (::pipe(out) != 0) return run;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  args.insert(args.begin(), KCB_PROGRAM);
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  const auto started = Clock::now();
  pid_t child = 0;
  run.spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ) == 0;
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  char c = 0;
  while (run.spawned && ::read(out[0], &c, 1) == 1 && c != '\n') run.firstLine += c;
  run.seconds = std::chrono::duration<double>(Clock::now() - started).count();
  ::close(out[0]);
  int status = 0;
  if (run.spawned && ::waitpid(child, &status, 0) == child && WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
  return run;
}

// The first thing the script does is a dump, which runs once the program has nothing left to
// do: initialised, its hide command handled. The time to it is the start.
void BM_ProgramStartUntilSettled(benchmark::State& state) {
  const std::string& root = ProgramDevice::rootForProcess();
  const std::string script = root + "/settled.script";
  std::ofstream(script) << "dump\n";
  for (auto _ : state) {
    const ChildRun run = runChild({"--device", root, "--script", script});
    state.SetIterationTime(run.seconds);
    const std::string& first = run.firstLine;
    const bool hidden = first.find("\"title\":\"KestrelCallerBox 2.0.\",\"visible\":false") != std::string::npos;
    const bool tray = first.find("\"id\":5000,\"callbackMessage\":3025") != std::string::npos;
    const bool lineOpen = first.find("\"openLines\":1") != std::string::npos;
    if (!run.spawned || !hidden || !tray || !lineOpen || run.exitCode != 1) {
      state.SkipWithError("the program did not settle hidden behind its tray icon with the line open");
      return;
    }
  }
}
BENCHMARK(BM_ProgramStartUntilSettled)->UseManualTime()->Unit(benchmark::kMillisecond);

// What of the start is the binary's loading: the same process asked for its options only,
// until the first line of the usage.
void BM_ProgramBinaryLoad(benchmark::State& state) {
  for (auto _ : state) {
    const ChildRun run = runChild({"--help"});
    state.SetIterationTime(run.seconds);
    if (!run.spawned || run.exitCode != 0 || run.firstLine.empty()) {
      state.SkipWithError("--help did not answer");
      return;
    }
  }
}
BENCHMARK(BM_ProgramBinaryLoad)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

constexpr long long numberStride = 37;  // spreads the typed numbers over the province

std::u16string typedNumber(std::size_t k) {
  const std::vector<INT>& numbers = BenchDirectory::get().numbers;
  const std::string text = "0" + std::to_string(BenchDirectory::largeArea) +
                           std::to_string(numbers[(k * numberStride) % numbers.size()]);
  return std::u16string(text.begin(), text.end());
}

bool startsWith(HWND window, int control, std::u16string_view prefix) {
  WCHAR text[SubscriberTextCapacity] = {};
  GetDlgItemText(window, control, text, SubscriberTextCapacity);
  return std::u16string_view(text).starts_with(prefix);
}

constexpr std::u16string_view foundPrefix = u"Tên thuê bao: ";

// A tap on "Tìm kiếm " with a number of the province typed, until edit 1014 holds its text.
void BM_TypedLookup(benchmark::State& state) {
  bool allFound = true;
  ProgramDevice::runInProcess("tray 5000\nbench\n", [&] {
    std::size_t k = 0;
    for (auto _ : state) {
      SetDlgItemText(mainWindowHandle, MainWindowControl::numberEdit, typedNumber(k++).c_str());
      const auto started = Clock::now();
      platform::input::tap(MainWindowControl::searchButton);
      const auto shown = Clock::now();
      state.SetIterationTime(std::chrono::duration<double>(shown - started).count());
      allFound = allFound && startsWith(mainWindowHandle, MainWindowControl::infoEdit, foundPrefix);
    }
  });
  if (!allFound) state.SkipWithError("a typed number was not found");
}
BENCHMARK(BM_TypedLookup)->UseManualTime()->Unit(benchmark::kMicrosecond);

// Watches, whenever the device is idle, for the popup showing the caller's entry: notes the
// moment and presses the key again to close it.
class PopupWatch : public platform::EventSource {
 public:
  PopupWatch() { platform::addEventSource(this); }
  ~PopupWatch() override { platform::removeEventSource(this); }
  platform::SourcePriority priority() const override { return platform::SourcePriority::idle; }
  bool dispatchReady() override {
    if (shown || !callUiState.popupShown || !IsWindow(callUiState.popupWindow)) return false;
    shown = Clock::now();
    found = startsWith(callUiState.popupWindow, 1011, foundPrefix);
    platform::input::key(platform::input::Key::returnKey);
    return true;
  }
  std::optional<Clock::time_point> shown;
  bool found = false;
};

// During an answered call from a subscriber of the province, a press of the popup key until
// the popup shows the entry (the closing press is not timed).
void BM_PopupKeyDuringACall(benchmark::State& state) {
  const std::string caller = platform::toUtf8(typedNumber(0));
  bool allFound = true;
  ProgramDevice::runInProcess("ring " + caller + "\nanswer\nbench\nsleep 600000\n", [&] {
    for (auto _ : state) {
      PopupWatch watch;
      const auto started = Clock::now();
      platform::input::key(platform::input::Key::returnKey);
      platform::runUntil([&] { return watch.shown && !callUiState.popupShown && !IsWindow(callUiState.popupWindow); });
      if (!watch.shown) break;
      state.SetIterationTime(std::chrono::duration<double>(*watch.shown - started).count());
      allFound = allFound && watch.found;
    }
    PostMessage(mainWindowHandle, WM_CLOSE, 0, 0);
  });
  if (!allFound) state.SkipWithError("the popup did not show the caller's entry");
}
BENCHMARK(BM_PopupKeyDuringACall)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
