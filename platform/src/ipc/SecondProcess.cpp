#include "ipc/SecondProcess.h"

#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <vector>

#include "platform/Device.h"
#include "platform/EventSource.h"
#include "platform/FileSystem.h"
#include "platform/Pump.h"

extern char** environ;

namespace platform::ipc {
namespace {

constexpr int pollWithoutDescriptorMs = 10;

// Becomes ready when the child ends: its process descriptor turns readable (or, where the
// system has none, a short timeout asks again).
class ChildExit : public EventSource {
 public:
  explicit ChildExit(pid_t child) : child(child) {
#ifdef SYS_pidfd_open
    processFd = static_cast<int>(syscall(SYS_pidfd_open, child, 0));
#endif
  }
  ChildExit(const ChildExit&) = delete;
  ChildExit& operator=(const ChildExit&) = delete;
  ~ChildExit() override {
    if (processFd >= 0) close(processFd);
  }
  int descriptor() const override { return exited ? -1 : processFd; }
  int timeoutMs() const override { return exited || processFd >= 0 ? -1 : pollWithoutDescriptorMs; }
  bool dispatchReady() override {
    if (exited) return false;
    int status = 0;
    pid_t done = waitpid(child, &status, WNOHANG);
    if (done != child) return false;
    exited = true;
    exitStatus = status;
    return true;
  }
  bool exited = false;
  int exitStatus = 0;

 private:
  pid_t child;
  int processFd = -1;
};

}  // namespace

std::string startSecond(std::string_view arguments) {
  if (arguments.find_first_not_of(" \t\r") != std::string_view::npos) return "usage: start-second";
  const DeviceOptions& options = deviceOptions();
  if (options.programPath.empty()) return "start-second: the program's path is unknown";
  const std::filesystem::path* root = deviceRoot();
  const std::string rootText = root ? root->string() : options.root.string();
  std::vector<std::string> args = {options.programPath.string(), "--device", rootText, "--view", "none"};
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);

  pid_t child = 0;
  if (posix_spawn(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
    return "start-second: cannot start " + args[0];
  }
  std::fflush(stdout);
  ChildExit exit(child);
  addEventSource(&exit);
  runUntil([&] { return exit.exited; });
  removeEventSource(&exit);
  if (!exit.exited) {
    waitpid(child, &exit.exitStatus, 0);
    exit.exited = true;
  }
  if (WIFEXITED(exit.exitStatus)) {
    std::printf("start-second: exit %d\n", WEXITSTATUS(exit.exitStatus));
  } else {
    std::printf("start-second: killed by signal %d\n", WTERMSIG(exit.exitStatus));
  }
  std::fflush(stdout);
  return {};
}

}  // namespace platform::ipc
