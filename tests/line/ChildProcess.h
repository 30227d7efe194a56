#pragma once
// A process a line test starts: standard input and output through pipes, standard error to a
// file, extra environment; ended (and waited for) when it goes out of scope.

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace linetest {

class ChildProcess {
 public:
  // argv[0] is the program's path; env holds NAME=VALUE entries added to this process's own.
  ChildProcess(const std::vector<std::string>& argv, const std::vector<std::string>& env,
               const std::filesystem::path& errorFile);
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool running() const { return pid > 0; }
  void send(const std::string& line);  // a line break is added
  void closeInput();
  // The next line of its output, or nullopt when none came within the time or it ended.
  std::optional<std::string> readLine(std::chrono::milliseconds within = std::chrono::seconds(10));
  // The next line that starts with prefix, the lines before it skipped (and kept in skipped).
  std::optional<std::string> waitFor(const std::string& prefix, std::chrono::milliseconds within = std::chrono::seconds(10));
  // Waits for its end; its exit status, or -1 when it had to be killed.
  int wait(std::chrono::milliseconds within = std::chrono::seconds(10));
  void kill();
  // Asks it to end (SIGTERM) and waits.
  void terminate();

  std::vector<std::string> skipped;

 private:
  pid_t pid = -1;
  int input = -1;
  int output = -1;
  std::string buffered;
};

}  // namespace linetest
