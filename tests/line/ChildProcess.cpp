/*
 * Starts a program with pipes on its standard input and output and talks to it line by line, with
 * a time limit on reading and waiting. The constructor leaves pid at -1 when a pipe or the start
 * fails, and running() tells the caller so. Output collects in buffered until a whole line is
 * there; waitFor is built on readLine and keeps what it passes over. Once the child has been
 * waited for, pid goes back to -1, which turns later calls of wait, terminate and kill into
 * no-ops.
 */
#include "ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <thread>

extern char** environ;

namespace linetest {

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                           const std::filesystem::path& errorFile) {
  int in[2], out[2];
  // Close-on-exec keeps the pipes' own descriptors out of the child; the copies made as 0 and 1
  // lose the flag. A child that held the write end of its own input would not see that input end.
  if (::pipe2(in, O_CLOEXEC) != 0) return;
  if (::pipe2(out, O_CLOEXEC) != 0) {
    ::close(in[0]);
    ::close(in[1]);
    return;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addopen(&actions, 2, errorFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);

  std::vector<std::string> environment = env;
  // An inherited variable is dropped when env sets the same name. With LANG=C in env, an inherited
  // LANG=vi_VN.UTF-8 goes; the = in the comparison keeps LANGUAGE=vi in env from replacing LANG.
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    const std::string name = entry.substr(0, entry.find('='));
    bool replaced = false;
    for (const std::string& added : env) replaced = replaced || added.rfind(name + "=", 0) == 0;
    if (!replaced) environment.push_back(entry);
  }
  std::vector<char*> args, envp;
  // The pointers lead into argv and environment, so neither may change before posix_spawn returns.
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  for (const std::string& e : environment) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  if (posix_spawn(&pid, argv[0].c_str(), &actions, nullptr, args.data(), envp.data()) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  ::close(in[0]);
  ::close(out[1]);
  input = in[1];
  output = out[0];
  ::signal(SIGPIPE, SIG_IGN);
}

// A child that ends with its input gets five seconds to do so and is killed after that. If it died
// of a signal, wait gives -1 too, but pid is then cleared and kill does nothing.
ChildProcess::~ChildProcess() {
  closeInput();
  if (running() && wait(std::chrono::seconds(5)) == -1) kill();
  if (output >= 0) ::close(output);
}

void ChildProcess::send(const std::string& line) {
  if (input < 0) return;
  const std::string text = line + "\n";
  std::size_t done = 0;
  while (done < text.size()) {
    // One write may take only part of the line, hence the loop. SIGPIPE is ignored since the
    // constructor, so writing to a child that has ended gives an error here and does not end the
    // test process.
    const ssize_t n = ::write(input, text.data() + done, text.size() - done);
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

void ChildProcess::closeInput() {
  if (input >= 0) ::close(input);
  input = -1;
}

std::optional<std::string> ChildProcess::readLine(std::chrono::milliseconds within) {
  const auto deadline = std::chrono::steady_clock::now() + within;
  while (true) {
    // Looked at before the deadline and the closed pipe, so lines already received are still
    // handed out after either.
    if (const auto end = buffered.find('\n'); end != std::string::npos) {
      std::string line = buffered.substr(0, end);
      buffered.erase(0, end + 1);
      return line;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (output < 0 || left.count() <= 0) return std::nullopt;
    pollfd fd{output, POLLIN, 0};
    // A timeout or an interrupted poll goes back to the deadline check, which decides whether to
    // go on.
    if (::poll(&fd, 1, static_cast<int>(left.count())) <= 0) continue;
    char chunk[65536];
    const ssize_t n = ::read(output, chunk, sizeof chunk);
    // At the end of the output, text without a closing line break stays in buffered and is not
    // returned.
    if (n <= 0) {
      ::close(output);
      output = -1;
      return std::nullopt;
    }
    buffered.append(chunk, static_cast<std::size_t>(n));
  }
}

std::optional<std::string> ChildProcess::waitFor(const std::string& prefix, std::chrono::milliseconds within) {
  const auto deadline = std::chrono::steady_clock::now() + within;
  while (true) {
    // One deadline covers the whole search; lines that do not match do not extend it.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    std::optional<std::string> line = readLine(left);
    if (!line) return std::nullopt;
    if (line->rfind(prefix, 0) == 0) return line;
    skipped.push_back(*line);
  }
}

// Gives -1 when nothing runs, when the time is up and when a signal ended the child. Only after
// the time is up is pid still set, so the caller can go on to kill.
int ChildProcess::wait(std::chrono::milliseconds within) {
  if (!running()) return -1;
  const auto deadline = std::chrono::steady_clock::now() + within;
  while (std::chrono::steady_clock::now() < deadline) {
    int status = 0;
    const pid_t done = ::waitpid(pid, &status, WNOHANG);
    if (done == pid) {
      // The system may reuse the number once the child is reaped, so it must not be signalled
      // again.
      pid = -1;
      return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return -1;
}

void ChildProcess::terminate() {
  if (!running()) return;
  ::kill(pid, SIGTERM);
  if (wait() == -1) kill();
}

void ChildProcess::kill() {
  if (!running()) return;
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
  pid = -1;
}

}  // namespace linetest
