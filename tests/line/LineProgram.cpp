#include "LineProgram.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace linetest {

LineProgram::~LineProgram() { finish(); }

bool LineProgram::start(const std::filesystem::path& device, const std::vector<std::string>& options,
                        const std::filesystem::path& errPath) {
  errPath_ = errPath;
  int input[2];
  int output[2];
  if (::pipe2(input, O_CLOEXEC) != 0) return false;
  if (::pipe2(output, O_CLOEXEC) != 0) {
    ::close(input[0]);
    ::close(input[1]);
    return false;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, input[0], 0);
  posix_spawn_file_actions_adddup2(&actions, output[1], 1);
  const std::string err = errPath.string();
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  std::vector<std::string> args = {KCB_PROGRAM, "--device", device.string(), "--script", "-"};
  args.insert(args.end(), options.begin(), options.end());
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const int spawned = posix_spawn(&pid_, KCB_PROGRAM, &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(input[0]);
  ::close(output[1]);
  in_ = input[1];
  out_ = output[0];
  if (spawned != 0) {
    pid_ = -1;
    return false;
  }
  return true;
}

void LineProgram::send(std::string_view line) {
  if (in_ < 0) return;
  std::string text(line);
  text += '\n';
  std::string_view left = text;
  while (!left.empty()) {
    const ssize_t n = ::write(in_, left.data(), left.size());
    if (n <= 0) return;
    left.remove_prefix(static_cast<std::size_t>(n));
  }
}

Json LineProgram::dump(std::chrono::milliseconds within) {
  send("dump");
  const auto deadline = std::chrono::steady_clock::now() + within;
  while (true) {
    for (auto end = received_.find('\n'); end != std::string::npos; end = received_.find('\n')) {
      const std::string line = received_.substr(0, end);
      received_.erase(0, end + 1);
      if (line.empty() || line.front() != '{') continue;
      bool ok = false;
      Json parsed = devicetest::parseJson(line, &ok);
      if (ok) return parsed;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (out_ < 0 || left.count() <= 0) return {};
    pollfd p{out_, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) return {};
    char chunk[65536];
    const ssize_t n = ::read(out_, chunk, sizeof chunk);
    if (n <= 0) return {};
    received_.append(chunk, static_cast<std::size_t>(n));
  }
}

Json LineProgram::dumpUntil(const std::function<bool(const Json&)>& done, std::chrono::milliseconds within) {
  const auto deadline = std::chrono::steady_clock::now() + within;
  while (std::chrono::steady_clock::now() < deadline) {
    Json d = dump(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()));
    if (d.isNull()) return d;
    if (done(d)) return d;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return {};
}

int LineProgram::finish() {
  if (in_ >= 0) ::close(in_);
  in_ = -1;
  if (pid_ <= 0) return -1;
  int status = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (::waitpid(pid_, &status, WNOHANG) == 0) {
    // Its output is read on so that it never blocks writing.
    char chunk[65536];
    pollfd p{out_, POLLIN, 0};
    if (out_ >= 0 && ::poll(&p, 1, 10) > 0 && ::read(out_, chunk, sizeof chunk) <= 0) {
      ::close(out_);
      out_ = -1;
    }
    if (out_ < 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, &status, 0);
      break;
    }
  }
  pid_ = -1;
  if (out_ >= 0) ::close(out_);
  out_ = -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string LineProgram::err() const {
  std::ifstream in(errPath_);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace linetest
