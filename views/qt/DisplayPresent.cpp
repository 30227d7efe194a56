// Apart from the view and free of Qt, so that a program asks it without loading the view.
#include "views/qt/QtView.h"

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

namespace views::qt {
namespace {

const char* value(const char* name) {
  const char* v = std::getenv(name);
  return v && *v ? v : nullptr;
}

// A remote display that does not answer must not hold the start for the system's connect
// timeout: at most a second.
bool connects(int domain, const sockaddr* address, socklen_t length) {
  const int fd = ::socket(domain, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return false;
  bool done = ::connect(fd, address, length) == 0;
  if (!done && errno == EINPROGRESS) {
    pollfd waiting{fd, POLLOUT, 0};
    int error = 0;
    socklen_t size = sizeof error;
    done = ::poll(&waiting, 1, 1000) == 1 && ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0;
  }
  ::close(fd);
  return done;
}

bool unixSocketConnects(const std::string& path, bool abstract) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::size_t offset = abstract ? 1 : 0;
  if (path.size() + offset >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path + offset, path.data(), path.size());
  const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset + path.size() + (abstract ? 0 : 1));
  return connects(AF_UNIX, reinterpret_cast<const sockaddr*>(&address), length);
}

// DISPLAY is [host]:number[.screen]; a local display listens on its socket (abstract or in
// /tmp/.X11-unix), a remote one on TCP port 6000 + number.
bool x11Reachable(const std::string& display) {
  const auto colon = display.rfind(':');
  if (colon == std::string::npos) return false;
  const std::string host = display.substr(0, colon);
  const std::string rest = display.substr(colon + 1);
  const std::string number = rest.substr(0, rest.find('.'));
  if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos || number.size() > 5) {
    return false;
  }
  if (host.empty() || host == "unix") {
    const std::string path = "/tmp/.X11-unix/X" + number;
    return unixSocketConnects(path, true) || unixSocketConnects(path, false);
  }
  if (host.front() == '/') return unixSocketConnects(host, false);
  addrinfo hints{};
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  const std::string port = std::to_string(6000 + std::stoi(number));
  if (::getaddrinfo(host.c_str(), port.c_str(), &hints, &found) != 0) return false;
  bool reached = false;
  for (addrinfo* a = found; a && !reached; a = a->ai_next) reached = connects(a->ai_family, a->ai_addr, a->ai_addrlen);
  ::freeaddrinfo(found);
  return reached;
}

// WAYLAND_DISPLAY is a socket's name in XDG_RUNTIME_DIR, or a path.
bool waylandReachable(const std::string& display) {
  if (display.front() == '/') return unixSocketConnects(display, false);
  const char* runtime = value("XDG_RUNTIME_DIR");
  return runtime && unixSocketConnects(std::string(runtime) + "/" + display, false);
}

}  // namespace

// A display named but not there would make the desktop toolkit abort the process, so the
// display is asked before the view is loaded.
bool displayPresent() {
  if (value("QT_QPA_PLATFORM")) return true;
  if (const char* wayland = value("WAYLAND_DISPLAY"); wayland && waylandReachable(wayland)) return true;
  if (const char* x11 = value("DISPLAY"); x11 && x11Reachable(x11)) return true;
  return false;
}

}  // namespace views::qt
