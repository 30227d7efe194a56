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

#include "BenchDirectory.h"
#include "ProgramDevice.h"
#include "app/MainWindowHandle.h"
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

// The first thing the script does is a dump, which runs once the program has nothing left to
// do: initialised, its hide command handled. The time to it is the start.
void BM_ProgramStartUntilSettled(benchmark::State& state) {
  const std::string& root = ProgramDevice::rootForProcess();
  const std::string script = root + "/settled.script";
  std::ofstream(script) << "dump\n";
  for (auto _ : state) {
    int out[2];
    if (::pipe(out) != 0) {
      state.SkipWithError("no pipe");
      return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::string program = KCB_PROGRAM;
    std::string deviceOption = "--device", scriptOption = "--script", rootArg = root, scriptArg = script;
    char* argv[] = {program.data(), deviceOption.data(), rootArg.data(), scriptOption.data(), scriptArg.data(), nullptr};
    const auto started = Clock::now();
    pid_t child = 0;
    const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    std::string first;
    char c = 0;
    while (spawned == 0 && ::read(out[0], &c, 1) == 1 && c != '\n') first += c;
    const auto settled = Clock::now();
    ::close(out[0]);
    int status = 0;
    if (spawned == 0) ::waitpid(child, &status, 0);
    state.SetIterationTime(std::chrono::duration<double>(settled - started).count());
    const bool hidden = first.find("\"title\":\"KestrelCallerBox 2.0.\",\"visible\":false") != std::string::npos;
    const bool tray = first.find("\"id\":5000,\"callbackMessage\":3025") != std::string::npos;
    const bool lineOpen = first.find("\"openLines\":1") != std::string::npos;
    if (spawned != 0 || !hidden || !tray || !lineOpen || !WIFEXITED(status) || WEXITSTATUS(status) != 1) {
      state.SkipWithError("the program did not settle hidden behind its tray icon with the line open");
      return;
    }
  }
}
BENCHMARK(BM_ProgramStartUntilSettled)->UseManualTime()->Unit(benchmark::kMillisecond);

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
