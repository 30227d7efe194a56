/*
 * Holds a TCP connection to a softphone's control socket on this machine, sends commands over it
 * and turns what arrives into messages. open checks the address and connects within a limited
 * wait; send writes one command as a netstring and returns its token; receive takes what has
 * already arrived without waiting. A lost connection, a malformed frame or a failed write closes
 * the socket, after which send and receive report it as closed and a new connection has to come
 * from open.
 */
#include "telephony/sip/ControlConnection.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <charconv>
#include <cstring>

namespace platform::telephony::sip {
namespace {

// On loopback a connection is taken or refused at once; a longer wait would only hold the pump.
constexpr int connectWaitMs = 500;
// The limit for a whole command, however many writes it takes.
constexpr int sendWaitMs = 1000;
// Reads of one receive; what is left waits for the next round of the pump.
constexpr int readsPerReceive = 16;

// Room for an IPv4 or an IPv6 address, with size telling how much of it is used. It starts zeroed,
// so fields that parseAddress does not set are zero.
struct SocketAddress {
  sockaddr_storage storage{};
  socklen_t size = 0;
};

std::string usage(std::string_view address) {
  return "sip:" + std::string(address) +
         ": give the control socket as HOST:PORT, HOST 127.0.0.1 (or another address of this machine's "
         "loopback, or [::1]) and PORT its ctrl_tcp_listen port";
}

// The address, or the reason it is refused.
bool parseAddress(std::string_view address, SocketAddress& out, std::string& error) {
  // The last colon parts host and port, as an IPv6 host has colons of its own: "[::1]:4444" gives
  // "[::1]" and "4444".
  const auto colon = address.rfind(':');
  if (colon == std::string_view::npos) {
    error = usage(address);
    return false;
  }
  std::string_view host = address.substr(0, colon);
  const std::string_view portText = address.substr(colon + 1);
  unsigned port = 0;
  const auto [end, ec] = std::from_chars(portText.data(), portText.data() + portText.size(), port);
  // The whole text must be the number: "80x" stops before the x and is refused, and so are an
  // empty port, 0 and 65536.
  if (portText.empty() || ec != std::errc() || end != portText.data() + portText.size() || port == 0 || port > 65535) {
    error = usage(address);
    return false;
  }
  // IPv6 needs the brackets. "::1:4444" leaves the host "::1", which is then read as IPv4 and
  // refused.
  const bool bracketed = host.size() >= 2 && host.front() == '[' && host.back() == ']';
  if (bracketed) host = host.substr(1, host.size() - 2);
  // inet_pton needs a terminated string, which a string_view does not promise. It takes numeric
  // addresses, so a name such as "localhost" is refused.
  const std::string hostText(host);
  if (bracketed) {
    auto* in6 = reinterpret_cast<sockaddr_in6*>(&out.storage);
    if (inet_pton(AF_INET6, hostText.c_str(), &in6->sin6_addr) != 1) {
      error = usage(address);
      return false;
    }
    if (!IN6_IS_ADDR_LOOPBACK(&in6->sin6_addr)) {
      error = "sip:" + std::string(address) + ": the control socket must be on this machine ([::1])";
      return false;
    }
    in6->sin6_family = AF_INET6;
    in6->sin6_port = htons(static_cast<std::uint16_t>(port));
    out.size = sizeof(sockaddr_in6);
    return true;
  }
  auto* in4 = reinterpret_cast<sockaddr_in*>(&out.storage);
  if (inet_pton(AF_INET, hostText.c_str(), &in4->sin_addr) != 1) {
    error = usage(address);
    return false;
  }
  if ((ntohl(in4->sin_addr.s_addr) >> 24) != 127) {
    error = "sip:" + std::string(address) +
            ": the control socket must be on this machine (127.0.0.1): it takes commands from anyone who "
            "connects, without password or encryption";
    return false;
  }
  in4->sin_family = AF_INET;
  in4->sin_port = htons(static_cast<std::uint16_t>(port));
  out.size = sizeof(sockaddr_in);
  return true;
}

std::string notThere(std::string_view address, int error) {
  return "no softphone control socket at " + std::string(address) + " (" + std::strerror(error) +
         "): start baresip with \"module ctrl_tcp.so\" and \"ctrl_tcp_listen " + std::string(address) +
         "\" in its config";
}

}  // namespace

// Empty when the address is usable, otherwise the reason; no socket is opened.
std::string checkControlAddress(std::string_view address) {
  SocketAddress target;
  std::string error;
  parseAddress(address, target, error);
  return error;
}

std::unique_ptr<ControlConnection> ControlConnection::open(std::string_view address, std::string& error) {
  SocketAddress target;
  if (!parseAddress(address, target, error)) return nullptr;
  // Non-blocking, so that connect, send and recv return at once and the waits are set by poll.
  // Close-on-exec keeps the socket out of programs started later.
  const int fd = ::socket(target.storage.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    error = std::string("cannot make a socket: ") + std::strerror(errno);
    return nullptr;
  }
  // The connection owns the descriptor from here on, so the returns of null below close it.
  std::unique_ptr<ControlConnection> connection(new ControlConnection(fd, std::string(address)));
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&target.storage), target.size) == 0) return connection;
  if (errno != EINPROGRESS) {
    error = notThere(address, errno);
    return nullptr;
  }
  pollfd p{fd, POLLOUT, 0};
  int ready;
  while ((ready = ::poll(&p, 1, connectWaitMs)) < 0 && errno == EINTR) {
  }
  if (ready == 0) {
    error = notThere(address, ETIMEDOUT);
    return nullptr;
  }
  // poll reports a failed connect as ready too; SO_ERROR tells whether the connection was made.
  int soError = 0;
  socklen_t size = sizeof soError;
  if (ready < 0 || ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &soError, &size) != 0 || soError != 0) {
    error = notThere(address, ready < 0 ? errno : soError);
    return nullptr;
  }
  return connection;
}

ControlConnection::~ControlConnection() { close(); }

// May be called repeatedly: fd_ is -1 afterwards, which send and receive take as closed.
void ControlConnection::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

// Messages are appended, and those read before a failure stay in the list, so the caller may have
// some to handle even when the result is closed or malformed. One call reads at most 16 * 16 KiB =
// 256 KiB.
ControlConnection::Received ControlConnection::receive(std::vector<ControlMessage>& messages, std::string& error) {
  if (fd_ < 0) {
    error = "the connection to the softphone is closed";
    return Received::closed;
  }
  char chunk[16 * 1024];
  for (int reads = 0; reads < readsPerReceive; ++reads) {
    const ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return Received::open;
    if (n <= 0) {
      error = n == 0 ? "the softphone closed its control socket"
                     : std::string("the softphone's control socket failed: ") + std::strerror(errno);
      close();
      return Received::closed;
    }
    std::vector<std::string> frames;
    const bool wellFormed = reader_.feed(std::string_view(chunk, static_cast<std::size_t>(n)), frames);
    // The complete frames are taken before the fault is looked at, so good frames ahead of a bad
    // one are not lost.
    for (const std::string& frame : frames) {
      std::optional<ControlMessage> message = parseControlMessage(frame);
      if (!message) {
        error = "the softphone's control socket sent a frame that is no JSON object";
        close();
        return Received::malformed;
      }
      messages.push_back(std::move(*message));
    }
    if (!wellFormed) {
      error = "the softphone's control socket sent " + reader_.fault();
      close();
      return Received::malformed;
    }
  }
  return Received::open;
}

std::optional<std::string> ControlConnection::send(std::string_view command, std::string_view params,
                                                   std::string& error) {
  if (fd_ < 0) {
    error = "the connection to the softphone is closed";
    return std::nullopt;
  }
  // The token goes out with the command and back to the caller; counting up gives each command on
  // this connection its own.
  std::string token = std::to_string(nextToken_++);
  const std::string frame = netstring(controlCommand(command, params, token));
  std::string_view left = frame;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(sendWaitMs);
  while (!left.empty()) {
    // Without MSG_NOSIGNAL, writing to a connection the softphone has closed would raise SIGPIPE,
    // which ends the process by default.
    const ssize_t n = ::send(fd_, left.data(), left.size(), MSG_NOSIGNAL);
    if (n > 0) {
      left.remove_prefix(static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      const auto waitMs =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
      pollfd p{fd_, POLLOUT, 0};
      // A wait that runs out also goes round once more: send gets a last try, and if the socket is
      // still full the spent deadline ends the loop.
      if (waitMs > 0 && ::poll(&p, 1, static_cast<int>(waitMs)) >= 0) continue;
      error = "the softphone does not read its control socket";
    } else {
      error = std::string("cannot write to the softphone's control socket: ") + std::strerror(errno);
    }
    // Part of the frame may have gone out. The softphone would take the next command for the rest
    // of it, so the connection cannot be used further.
    close();
    return std::nullopt;
  }
  return token;
}

}  // namespace platform::telephony::sip
