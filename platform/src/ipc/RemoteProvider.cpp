/*
 * Asks other processes of the device root about their windows and hands them messages. The calls
 * go through exchange, which connects to the process, sends one request, waits for one reply and
 * closes the connection on return. It strips the status, so callers read just the payload and
 * reject one that is too short or too long. A dead process, a refusal and a timeout all look alike
 * to the caller: nullopt, false or missing entries.
 */
#include "ipc/RemoteProvider.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cerrno>

#include "ipc/IpcServer.h"

namespace platform::ipc {
namespace {

// Applies to one exchange, so listing windows while three processes do not pump waits about 15
// seconds.
constexpr int queryLimitMs = 5000;

// Closes the descriptor on whichever path exchange returns; -1 stands for no connection. A copy
// would close the same number twice, perhaps after it had been reused.
struct Connection {
  int fd;
  explicit Connection(int fd) : fd(fd) {}
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  ~Connection() {
    if (fd >= 0) ::close(fd);
  }
};

}  // namespace

// The caller owns the returned descriptor; -1 covers all failures.
int RemoteProvider::connectTo(std::uint32_t pid) {
  const std::string name = socketName(pid);
  std::optional<sockaddr_un> address = folder.address(name);
  if (!address) return -1;
  const int fd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  if (connect(fd, reinterpret_cast<const sockaddr*>(&*address), sizeof *address) != 0) {
    if (errno == ECONNREFUSED) folder.remove(name);  // its process has died
    ::close(fd);
    return -1;
  }
  // The file name alone does not prove who listens behind it, so the peer's pid must match the one
  // asked for.
  if (!trustedPeer(fd, pid)) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Meanwhile this process answers requests of others, so that two processes sending to each
// other never wait on each other; nothing else of this process runs.
bool RemoteProvider::waitForReply(int connection, std::optional<int> limitMs) {
  using Clock = std::chrono::steady_clock;
  // Fixed once, so time spent on interrupted polls and on serving others counts against the limit.
  // Without a limit the value is not used.
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(limitMs.value_or(0));
  for (;;) {
    int timeout = -1;
    if (limitMs) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      // Must end here, because poll takes a negative timeout as waiting forever.
      if (left <= 0) return false;
      timeout = static_cast<int>(left);
    }
    // The server's descriptor is an epoll one, readable when its listener or one of its
    // connections is, so a single slot covers them all.
    pollfd fds[2] = {{connection, POLLIN, 0}, {server ? server->descriptor() : -1, POLLIN, 0}};
    const int ready = poll(fds, fds[1].fd >= 0 ? 2 : 1, timeout);
    if (ready < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // Any event counts, a hang-up included: receivePacket then fails at once instead of blocking.
    // The reply is looked at before further requests are served.
    if (fds[0].revents) return true;
    // This may run window procedures, which can send messages of their own and enter this wait
    // again.
    if (fds[1].fd >= 0 && fds[1].revents) server->dispatchReady();
  }
}

std::optional<std::string> RemoteProvider::exchange(std::uint32_t pid, const Request& request) {
  if (pid == static_cast<std::uint32_t>(getpid())) return std::nullopt;
  Connection connection(connectTo(pid));
  if (connection.fd < 0) return std::nullopt;
  Writer out;
  writeRequest(out, request);
  // A sent message waits for its window as long as it takes; what the device answers without
  // the window's procedure (lists, titles, states) gives up on a process that does not pump.
  const std::optional<int> limit =
      request.operation == Operation::sendMessage ? std::nullopt : std::optional<int>(queryLimitMs);
  // A timeout does not undo the request: the packet may still be served later, so repeating a call
  // could carry it out twice.
  if (!sendPacket(connection.fd, out.data()) || !waitForReply(connection.fd, limit)) return std::nullopt;
  std::optional<std::string> reply = receivePacket(connection.fd);
  if (!reply) return std::nullopt;
  Reader in(*reply);
  if (static_cast<Status>(in.u32()) != Status::ok || !in.ok()) return std::nullopt;
  // Drops the 4 status bytes: a flag reply of 00 00 00 00 01 leaves 01.
  return reply->substr(4);
}

// The handle itself tells which process to ask. Callers leave request.window at 0, since it is
// overwritten here.
std::optional<std::string> RemoteProvider::exchangeFor(HWND hwnd, Request request) {
  request.window = reinterpret_cast<std::uintptr_t>(hwnd);
  return exchange(windowHandlePid(hwnd), request);
}

// nullopt means no usable answer, as distinct from an answer of false; the public methods below
// turn both into false.
std::optional<bool> RemoteProvider::flag(HWND hwnd, Operation operation, WPARAM wParam) {
  Request request;
  request.operation = operation;
  request.wParam = wParam;
  std::optional<std::string> reply = exchangeFor(hwnd, request);
  if (!reply) return std::nullopt;
  Reader in(*reply);
  const bool value = in.u8() != 0;
  if (!in.atEnd()) return std::nullopt;
  return value;
}

std::vector<RemoteWindowInfo> RemoteProvider::topLevelWindows() {
  std::vector<std::uint32_t> pids;
  for (const std::string& name : folder.names()) {
    std::optional<std::uint32_t> pid = socketPid(name);
    if (pid && *pid != static_cast<std::uint32_t>(getpid())) pids.push_back(*pid);
  }
  // Directory order is arbitrary; sorting by pid keeps the result in a steady order between calls.
  std::sort(pids.begin(), pids.end());
  std::vector<RemoteWindowInfo> windows;
  for (std::uint32_t pid : pids) {
    // A default Request asks for listWindows.
    std::optional<std::string> reply = exchange(pid, Request{});
    if (!reply) continue;
    Reader in(*reply);
    const std::uint32_t count = in.u32();
    std::vector<RemoteWindowInfo> listed;
    // Testing ok stops the loop at the first failed read, however large a count the packet claims.
    for (std::uint32_t i = 0; i < count && in.ok(); ++i) {
      RemoteWindowInfo info;
      info.handle = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(in.u64()));
      info.visible = in.u8() != 0;
      info.title = in.text(longestListedTitle);
      // A process lists only its own windows.
      if (windowHandlePid(info.handle) == pid) listed.push_back(std::move(info));
    }
    // One process's list is taken whole or not at all, which is why entries gather in listed
    // first.
    if (!in.atEnd()) continue;
    windows.insert(windows.end(), listed.begin(), listed.end());
  }
  return windows;
}

// nullopt keeps "not delivered or not answered" apart from a result of 0. There is no time limit,
// so this returns when the window's procedure has finished or the connection breaks.
std::optional<LRESULT> RemoteProvider::sendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (!crossesProcesses(msg)) return std::nullopt;
  Request request{Operation::sendMessage, 0, msg, wParam, static_cast<std::uint64_t>(lParam)};
  std::optional<std::string> reply = exchangeFor(hwnd, request);
  if (!reply) return std::nullopt;
  Reader in(*reply);
  const std::uint64_t result = in.u64();
  if (!in.atEnd()) return std::nullopt;
  return static_cast<LRESULT>(result);
}

// True means the other process queued the message, not that its window has handled it.
bool RemoteProvider::postMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (!crossesProcesses(msg)) return false;
  Request request{Operation::postMessage, 0, msg, wParam, static_cast<std::uint64_t>(lParam)};
  std::optional<std::string> reply = exchangeFor(hwnd, request);
  if (!reply) return false;
  Reader in(*reply);
  const bool posted = in.u8() != 0;
  return in.atEnd() && posted;
}

std::optional<std::u16string> RemoteProvider::windowText(HWND hwnd) {
  Request request;
  request.operation = Operation::windowText;
  std::optional<std::string> reply = exchangeFor(hwnd, request);
  if (!reply) return std::nullopt;
  Reader in(*reply);
  // The same limit the server cuts titles to; the longest takes 4 + 4 + 2 * 16384 = 32776 bytes
  // with its status and so fits in a packet.
  std::u16string text = in.text(longestText);
  if (!in.atEnd()) return std::nullopt;
  return text;
}

bool RemoteProvider::isWindow(HWND hwnd) { return flag(hwnd, Operation::isWindow).value_or(false); }

bool RemoteProvider::isWindowVisible(HWND hwnd) { return flag(hwnd, Operation::isWindowVisible).value_or(false); }

// Passes on what ShowWindow returned in the other process, so false does not by itself mean that
// the command failed.
bool RemoteProvider::showWindow(HWND hwnd, int command) {
  return flag(hwnd, Operation::showWindow, static_cast<WPARAM>(command)).value_or(false);
}

bool RemoteProvider::setForegroundWindow(HWND hwnd) {
  return flag(hwnd, Operation::setForegroundWindow).value_or(false);
}

}  // namespace platform::ipc
