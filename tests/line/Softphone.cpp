/*
 * Runs a baresip process on loopback and talks to it over a TCP control socket. A start picks
 * ports, writes the config and accounts files, spawns the process and polls until the control port
 * accepts, with fresh ports on each retry. Only then can the control connection be opened;
 * commands go out on it as netstring-framed JSON, and incoming bytes gather in one buffer from
 * which whole frames are cut until the wanted call event turns up. The process id and control
 * descriptor are -1 when there is nothing to end or close, which lets stopping be repeated.
 */
#include "Softphone.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

extern char** environ;

namespace linetest {
namespace {

constexpr const char* baresip = "/usr/bin/baresip";
constexpr int launchTries = 5;

// A port of 127.0.0.1 free for TCP (and UDP with sipToo, which also wants the port above it
// free for TCP: the softphone's TLS), or 0.
int freePort(bool sipToo) {
  const int probe = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  int port = 0;
  // The port is still zero here, so the kernel picks a free one, and getsockname writes it back
  // into address.
  if (::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &size) == 0)
    port = ntohs(address.sin_port);
  ::close(probe);
  if (!sipToo || port == 0 || port >= 65535) return port;
  const auto bindable = [](int type, int p) {
    const int s = ::socket(AF_INET, type | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<std::uint16_t>(p));
    const bool ok = ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    ::close(s);
    return ok;
  };
  // For port 40000 this tries UDP 40000 and TCP 40001; if either is taken the result is 0, and the
  // caller's next try starts from another port.
  return bindable(SOCK_DGRAM, port) && bindable(SOCK_STREAM, port + 1) ? port : 0;
}

// Returns a connected descriptor that the caller must close, or -1. Close-on-exec keeps it out of
// a baresip spawned later, which would otherwise hold the connection open.
int connectTo(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) return fd;
  ::close(fd);
  return -1;
}

// The length counts bytes of the payload alone: "hello" becomes "5:hello,".
std::string netstring(const std::string& payload) { return std::to_string(payload.size()) + ":" + payload + ","; }

// Escapes only quotes and backslashes, so a"b becomes "a\"b"; control characters pass through
// unchanged, and callers must not send them.
std::string jsonQuoted(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

}  // namespace

bool softphoneInstalled() { return ::access(baresip, X_OK) == 0; }

Softphone::~Softphone() { stop(); }

// A port can be taken between the probe and baresip's own bind, so each failed launch is stopped
// and retried with new ports. After the last try, error holds that try's reason. A running process
// must be stopped first, since launch overwrites pid_.
bool Softphone::start(const std::filesystem::path& folder, const std::string& account, std::string& error) {
  folder_ = folder;
  account_ = account;
  std::filesystem::create_directories(folder_);
  for (int tries = 0; tries < launchTries; ++tries) {
    if (launch(error)) return true;
    stop();
  }
  return false;
}

bool Softphone::launch(std::string& error) {
  sipPort_ = freePort(true);
  controlPort_ = freePort(false);
  // The SIP side takes two ports: with sipPort_ 40000, the control port can be neither 40000 nor
  // 40001.
  if (sipPort_ == 0 || controlPort_ == 0 || controlPort_ == sipPort_ || controlPort_ == sipPort_ + 1) {
    error = "no free loopback ports";
    return false;
  }
  {
    // The enclosing block closes the stream, and so flushes it, before baresip is spawned to read
    // the file.
    std::ofstream config(folder_ / "config");
    config << "poll_method\tepoll\n"
           << "sip_listen\t127.0.0.1:" << sipPort_ << "\n"
           << "net_interface\t127.0.0.1\n"
           << "call_max_calls\t4\n"
           << "audio_player\taufile,/dev/null\n"
           << "audio_source\tausine,440\n"
           << "audio_alert\taufile,/dev/null\n"
           << "module_path\t/usr/lib/baresip/modules\n"
           // The sine source plays at 48 kHz only, which the opus codec takes.
           << "module\topus.so\nmodule\tausine.so\nmodule\taufile.so\n"
           << "module_tmp\taccount.so\nmodule_app\tmenu.so\n"
           << "module\tctrl_tcp.so\nctrl_tcp_listen\t127.0.0.1:" << controlPort_ << "\n";
    std::ofstream(folder_ / "accounts") << account_ << "\n";
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  const std::string logPath = (folder_ / "log").string();
  // Appending keeps the output of earlier tries, so log() can show more than the latest launch.
  posix_spawn_file_actions_addopen(&actions, 1, logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
  // File actions run in the order they were added, so stderr is copied from stdout only once that
  // points at the log.
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  const std::string configFolder = folder_.string();
  std::vector<char*> argv = {const_cast<char*>(baresip), const_cast<char*>("-f"), const_cast<char*>(configFolder.c_str()),
                             nullptr};
  const int spawned = posix_spawn(&pid_, baresip, &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawn returns the error number instead of setting errno, and pid_ has no reliable value
  // after a failure.
  if (spawned != 0) {
    pid_ = -1;
    error = std::string("cannot start baresip: ") + std::strerror(spawned);
    return false;
  }
  // Ready once its control socket takes a connection; the SIP transports are bound before.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < deadline) {
    int status = 0;
    // An early exit is reaped here, so pid_ must be cleared: stop() would otherwise signal a
    // number the system may have given to another process.
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      error = "baresip ended at start: " + log();
      return false;
    }
    const int probe = connectTo(controlPort_);
    if (probe >= 0) {
      ::close(probe);
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  error = "baresip did not open its control socket: " + log();
  return false;
}

std::string Softphone::controlAddress() const { return "127.0.0.1:" + std::to_string(controlPort_); }

std::string Softphone::uri(std::string_view user) const {
  return "sip:" + std::string(user) + "@127.0.0.1:" + std::to_string(sipPort_);
}

bool Softphone::connect() {
  if (control_ >= 0) ::close(control_);
  // Leftover bytes of a partial frame from the old connection would put the framing of the new one
  // out of step.
  received_.clear();
  control_ = connectTo(controlPort_);
  return control_ >= 0;
}

// True means the whole frame was handed to the socket, not that baresip carried it out.
// MSG_NOSIGNAL turns a closed peer into a false result instead of a SIGPIPE that ends the test.
bool Softphone::command(std::string_view command, std::string_view params) {
  const std::string frame =
      netstring("{\"command\":" + jsonQuoted(command) + ",\"params\":" + jsonQuoted(params) + "}");
  return control_ >= 0 && ::send(control_, frame.data(), frame.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(frame.size());
}

bool Softphone::readFrame(Json& message, std::chrono::steady_clock::time_point deadline) {
  while (true) {
    const auto colon = received_.find(':');
    if (colon != std::string::npos) {
      const std::size_t length = std::stoul(received_.substr(0, colon));
      // A frame is the digits, the colon, the payload and a closing comma. For "5:hello," colon is
      // 1, so 1 + 1 + 5 + 1 = 8 bytes must be there; with fewer, the loop reads on. Bytes after
      // the frame stay for the next call.
      if (received_.size() >= colon + 1 + length + 1) {
        bool ok = false;
        message = devicetest::parseJson(std::string_view(received_).substr(colon + 1, length), &ok);
        received_.erase(0, colon + 1 + length + 1);
        return ok;
      }
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    // Buffered frames are served before this check, even past the deadline. A negative timeout
    // would make poll wait without limit, so it must not get that far.
    if (control_ < 0 || left.count() <= 0) return false;
    pollfd p{control_, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) return false;
    char chunk[4096];
    const ssize_t n = ::recv(control_, chunk, sizeof chunk, 0);
    if (n <= 0) return false;
    received_.append(chunk, static_cast<std::size_t>(n));
  }
}

Json Softphone::waitForCallEvent(std::string_view type, std::chrono::milliseconds within) {
  const auto deadline = std::chrono::steady_clock::now() + within;
  Json message;
  while (readFrame(message, deadline)) {
    // Other frames, such as command replies and events of another type, are dropped for good, so
    // waits must follow the order in which events arrive.
    if (message["event"].boolean && message["class"].string == "call" && message["type"].string == type) return message;
  }
  return {};
}

void Softphone::stop() {
  if (control_ >= 0) ::close(control_);
  control_ = -1;
  if (pid_ <= 0) return;
  ::kill(pid_, SIGTERM);
  int status = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  // Zero means the process is still running. It gets three seconds to end after SIGTERM; then
  // SIGKILL and a blocking wait make sure it is reaped.
  while (::waitpid(pid_, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  pid_ = -1;
}

// Reads the file afresh on each call, so it also works while baresip runs; without a log file the
// result is empty.
std::string Softphone::log() const {
  std::ifstream in(folder_ / "log");
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace linetest
