#pragma once
// kestreldir processes on one data folder, started at once or one by one; their input and
// output lie in a folder of their own, so that the data folder holds only what the tool
// writes.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <csignal>

#include <fcntl.h>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include "TestFolder.h"

struct Finished {
  int status;
  std::string out;
  std::string err;
};

class Processes {
 public:
  explicit Processes(const TestFolder& data) : data_(data) {
    std::string pattern = (std::filesystem::temp_directory_path() / "kcb-out-XXXXXX").string();
    out_ = ::mkdtemp(pattern.data()) ? std::filesystem::path(pattern) : std::filesystem::path();
  }
  ~Processes() {
    std::error_code ec;
    std::filesystem::remove_all(out_, ec);
  }

  // From now on the processes run as the user nobody when the tests run as root, whom no
  // permission stops, so that a folder made read-only is read-only for them. They run a copy
  // of the tool laid where nobody may run it: the build folder may lie where only root enters.
  void withoutPrivileges() {
    unprivileged_ = true;
    if (::geteuid() != 0) return;
    std::error_code ec;
    const std::filesystem::path copy = out_ / "kestreldir";
    std::filesystem::copy_file(KESTRELDIR_PATH, copy, std::filesystem::copy_options::overwrite_existing, ec);
    std::filesystem::permissions(copy, std::filesystem::perms(0755), ec);
    std::filesystem::permissions(out_, std::filesystem::perms(0711), ec);
    program_ = copy.string();
  }

  // Processes started from now on wait, stopped, until release() lets them all go at once.
  void holdAtStart() { holding_ = true; }
  void release() {
    for (pid_t pid : pids_) ::kill(pid, SIGCONT);
    holding_ = false;
  }

  // The process started last.
  pid_t startedPid() const { return pids_.empty() ? -1 : pids_.back(); }

  void start(const std::vector<std::string>& args, const std::string& input = "") {
    std::size_t k = pids_.size();
    std::ofstream(file(k, "in"), std::ios::binary) << input;
    std::vector<std::string> argv = {program_, "--data", data_.path().string()};
    argv.insert(argv.end(), args.begin(), args.end());
    pid_t pid = ::fork();
    if (pid == 0) {
      redirect(file(k, "in"), STDIN_FILENO, O_RDONLY);
      redirect(file(k, "out"), STDOUT_FILENO, O_WRONLY | O_CREAT | O_TRUNC);
      redirect(file(k, "err"), STDERR_FILENO, O_WRONLY | O_CREAT | O_TRUNC);
      constexpr uid_t nobody = 65534;
      if (unprivileged_ && ::geteuid() == 0 &&
          (::setgroups(0, nullptr) != 0 || ::setgid(nobody) != 0 || ::setuid(nobody) != 0))
        ::_exit(126);
      std::vector<char*> raw;
      for (std::string& a : argv) raw.push_back(a.data());
      raw.push_back(nullptr);
      if (holding_) ::raise(SIGSTOP);
      ::execv(raw[0], raw.data());
      ::_exit(127);
    }
    if (holding_) {
      int raw = 0;
      ::waitpid(pid, &raw, WUNTRACED);
    }
    pids_.push_back(pid);
  }

  // A process still running after limitSeconds (0: no limit) is killed and ends with -1.
  std::vector<Finished> wait(int limitSeconds = 0) {
    std::vector<Finished> all;
    for (std::size_t k = 0; k < pids_.size(); ++k) {
      int raw = 0;
      for (int tenths = 0; limitSeconds > 0 && ::waitpid(pids_[k], &raw, WNOHANG) == 0; ++tenths) {
        if (tenths >= limitSeconds * 10) ::kill(pids_[k], SIGKILL);
        ::usleep(100000);
      }
      if (limitSeconds == 0) ::waitpid(pids_[k], &raw, 0);
      all.push_back({WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, read(file(k, "out")), read(file(k, "err"))});
    }
    pids_.clear();
    return all;
  }

  Finished run(const std::vector<std::string>& args, const std::string& input = "") {
    start(args, input);
    return wait().front();
  }

 private:
  std::string file(std::size_t k, const char* kind) const { return (out_ / (std::to_string(k) + "." + kind)).string(); }
  static void redirect(const std::string& path, int target, int flags) {
    int fd = ::open(path.c_str(), flags, 0644);
    if (fd >= 0) ::dup2(fd, target);
  }
  static std::string read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  const TestFolder& data_;
  std::filesystem::path out_;
  std::string program_ = KESTRELDIR_PATH;
  std::vector<pid_t> pids_;
  bool unprivileged_ = false;
  bool holding_ = false;
};

