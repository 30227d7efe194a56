#include "ipc/SecondProcess.h"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <vector>

#include "messages/Messages.h"
#include "platform/Device.h"
#include "platform/EventSource.h"
#include "platform/FileSystem.h"
#include "platform/Pump.h"
#include "script/ScriptCommands.h"

extern char** environ;

namespace platform::ipc {
namespace {

constexpr int waitSliceMs = 20;

// Ready when the child has ended. Until then it claims every round, so that the script's
// next line (an idle source) waits for the second process to finish; messages, line events
// and requests of other processes (the second's own among them) are dispatched meanwhile.
// Each round it waits a little on the child and on this process's socket.
class ChildExit : public EventSource {
 public:
  ChildExit(pid_t child, int serverFd) : child(child), serverFd(serverFd) {
#ifdef SYS_pidfd_open
    processFd = static_cast<int>(syscall(SYS_pidfd_open, child, 0));
#endif
  }
  ChildExit(const ChildExit&) = delete;
  ChildExit& operator=(const ChildExit&) = delete;
  ~ChildExit() override {
    if (processFd >= 0) close(processFd);
  }
  int timeoutMs() const override { return exited ? -1 : 0; }
  bool dispatchReady() override {
    if (exited) return false;
    pollfd fds[2] = {{processFd, POLLIN, 0}, {serverFd, POLLIN, 0}};
    poll(fds, 2, waitSliceMs);
    const pid_t done = waitpid(child, &exitStatus, WNOHANG);
    if (done == child) exited = true;
    // Reaped elsewhere (children ignored): it has ended, with no status to tell.
    if (done < 0 && errno == ECHILD) exited = lost = true;
    return true;
  }
  bool exited = false;
  bool lost = false;
  int exitStatus = 0;

 private:
  pid_t child;
  int serverFd;
  int processFd = -1;
};

}  // namespace

std::string startSecond(std::string_view arguments, int serverFd) {
  if (arguments.find_first_not_of(" \t\r") != std::string_view::npos) return messages::fill(messages::tr("usage: %1"), {"start-second"});
  const DeviceOptions& options = deviceOptions();
  if (options.programPath.empty()) return messages::tr("start-second: the program's path is unknown");
  const std::filesystem::path* root = deviceRoot();
  const std::string rootText = root ? root->string() : options.root.string();
  std::vector<std::string> args = {options.programPath.string(), "--device", rootText, "--view", "none"};
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);

  std::fflush(stdout);
  pid_t child = 0;
  if (posix_spawn(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
    return messages::fill(messages::tr("start-second: cannot start %1"), {args[0]});
  }
  ChildExit second(child, serverFd);
  addEventSource(&second);
  runUntil([&] { return second.exited; });
  removeEventSource(&second);
  if (!second.exited) {
    waitpid(child, &second.exitStatus, 0);
    second.exited = true;
  }
  if (second.lost) {
    script::writeOut("start-second: exit unknown");
  } else if (WIFEXITED(second.exitStatus)) {
    script::writeOut("start-second: exit " + std::to_string(WEXITSTATUS(second.exitStatus)));
  } else {
    script::writeOut("start-second: killed by signal " + std::to_string(WTERMSIG(second.exitStatus)));
  }
  return {};
}

}  // namespace platform::ipc
