#include "ipc/IpcServer.h"

#include <poll.h>
#include <sys/epoll.h>
#include <unistd.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "device/winuser.h"
#include "platform/Model.h"
#include "platform/RemoteWindows.h"

namespace platform::ipc {
namespace {

constexpr int backlog = 16;
constexpr int eventsPerRound = 16;

bool watch(int poller, int fd) {
  epoll_event event{};
  event.events = EPOLLIN;
  event.data.fd = fd;
  return epoll_ctl(poller, EPOLL_CTL_ADD, fd, &event) == 0;
}

void unwatch(int poller, int fd) { epoll_ctl(poller, EPOLL_CTL_DEL, fd, nullptr); }

std::string statusOnly(Status status) {
  Writer out;
  out.u32(static_cast<std::uint32_t>(status));
  return out.data();
}

std::string flagReply(bool value) {
  Writer out;
  out.u32(static_cast<std::uint32_t>(Status::ok));
  out.u8(value ? 1 : 0);
  return out.data();
}

std::string listWindows() {
  Writer out;
  out.u32(static_cast<std::uint32_t>(Status::ok));
  std::vector<WindowView> windows = model::windows();
  Writer entries;
  std::uint32_t count = 0;
  for (const WindowView& window : windows) {
    Writer entry;
    entry.u64(reinterpret_cast<std::uintptr_t>(window.handle));
    entry.u8(window.visible ? 1 : 0);
    entry.text(std::u16string_view(window.title).substr(0, longestListedTitle));
    if (out.size() + 4 + entries.size() + entry.size() > largestPacket) break;
    entries.append(entry);
    ++count;
  }
  out.u32(count);
  out.append(entries);
  return out.data();
}

}  // namespace

bool IpcServer::start(const RunFolder& runFolder) {
  stop();
  folder = &runFolder;
  ownerPid = static_cast<std::uint32_t>(getpid());
  name = socketName(ownerPid);
  const std::string pending = name + ".new";
  std::optional<sockaddr_un> pendingAddress = runFolder.address(pending);
  if (!pendingAddress) return false;
  runFolder.remove(pending);
  listener = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  poller = epoll_create1(EPOLL_CLOEXEC);
  if (listener < 0 || poller < 0) return stop(), false;
  // Bound and listening under a passing name first: a peer never finds the socket before it
  // answers, and a name that refuses connections always belongs to a dead process.
  if (bind(listener, reinterpret_cast<const sockaddr*>(&*pendingAddress), sizeof *pendingAddress) != 0 ||
      listen(listener, backlog) != 0 || !runFolder.rename(pending, name) || !watch(poller, listener)) {
    runFolder.remove(pending);
    stop();
    return false;
  }
  return true;
}

void IpcServer::stop() {
  for (int connection : connections) ::close(connection);
  connections.clear();
  if (listener >= 0) {
    ::close(listener);
    // Only the process that made the socket takes its name away (a forked child never does).
    if (folder && ownerPid == static_cast<std::uint32_t>(getpid())) folder->remove(name);
  }
  if (poller >= 0) ::close(poller);
  listener = -1;
  poller = -1;
  folder = nullptr;
}

bool IpcServer::dispatchReady() {
  if (poller < 0) return false;
  epoll_event events[eventsPerRound];
  const int ready = epoll_wait(poller, events, eventsPerRound, 0);
  if (ready <= 0) return false;
  std::vector<int> fds;
  for (int i = 0; i < ready; ++i) fds.push_back(events[i].data.fd);
  for (int fd : fds) {
    if (fd == listener) {
      acceptPeers();
    } else if (connections.contains(fd)) {
      serve(fd);
    }
  }
  return true;
}

void IpcServer::acceptPeers() {
  for (;;) {
    const int connection = accept4(listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (connection < 0) return;
    if (!trustedPeer(connection, std::nullopt) || !watch(poller, connection)) {
      ::close(connection);
      continue;
    }
    connections.insert(connection);
  }
}

void IpcServer::serve(int connection) {
  // A nested round may have closed this descriptor and given its number to a new connection
  // that has not spoken yet: that one waits for its request.
  pollfd readable{connection, POLLIN, 0};
  if (poll(&readable, 1, 0) == 0) return;
  // While the request runs (a window procedure may run nested loops that dispatch this
  // server again), the connection is out of the poll set and cannot be closed under it.
  unwatch(poller, connection);
  std::optional<std::string> packet = receivePacket(connection);
  std::optional<Request> request = packet ? readRequest(*packet) : std::nullopt;
  if (request) sendPacket(connection, answer(*request));
  closeConnection(connection);
}

void IpcServer::closeConnection(int connection) {
  if (connections.erase(connection) == 0) return;
  ::close(connection);
}

std::string IpcServer::answer(const Request& request) {
  if (request.operation == Operation::listWindows) return listWindows();
  HWND window = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(request.window));
  // Only this process's own windows are served: a request never travels on.
  if (windowHandlePid(window) != ownerPid || !IsWindow(window)) return statusOnly(Status::noWindow);
  Writer out;
  switch (request.operation) {
    case Operation::sendMessage: {
      if (!crossesProcesses(request.message)) return statusOnly(Status::refused);
      const LRESULT result = SendMessage(window, request.message, static_cast<WPARAM>(request.wParam),
                                         static_cast<LPARAM>(request.lParam));
      out.u32(static_cast<std::uint32_t>(Status::ok));
      out.u64(static_cast<std::uint64_t>(result));
      return out.data();
    }
    case Operation::postMessage:
      if (!crossesProcesses(request.message)) return statusOnly(Status::refused);
      return flagReply(PostMessage(window, request.message, static_cast<WPARAM>(request.wParam),
                                   static_cast<LPARAM>(request.lParam)));
    case Operation::windowText: {
      // As on the device, another process reads a top-level window's stored title without
      // asking its procedure.
      std::u16string text;
      if (std::optional<WindowView> view = model::window(window)) {
        text = view->title.substr(0, longestText);
      } else {
        text.assign(longestText + 1, u'\0');
        text.resize(static_cast<std::size_t>(std::max(0, GetWindowText(window, text.data(), static_cast<int>(text.size())))));
      }
      out.u32(static_cast<std::uint32_t>(Status::ok));
      out.text(text);
      return out.data();
    }
    case Operation::isWindow:
      return flagReply(true);
    case Operation::isWindowVisible:
      return flagReply(IsWindowVisible(window));
    case Operation::showWindow:
      return flagReply(ShowWindow(window, static_cast<int>(request.wParam)));
    case Operation::setForegroundWindow:
      return flagReply(SetForegroundWindow(window));
    case Operation::listWindows:
      break;
  }
  return statusOnly(Status::refused);
}

}  // namespace platform::ipc
