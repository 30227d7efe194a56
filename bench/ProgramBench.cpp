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
#include <string>

#include "ProgramDevice.h"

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
    if (spawned != 0 || !hidden || !tray || !WIFEXITED(status) || WEXITSTATUS(status) != 1) {
      state.SkipWithError("the program did not settle hidden behind its tray icon");
      return;
    }
  }
}
BENCHMARK(BM_ProgramStartUntilSettled)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
