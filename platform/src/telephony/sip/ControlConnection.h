#pragma once
// The connection to a softphone's control socket: TCP to the address given, which must be on
// this machine (the socket takes commands from whoever connects, with neither password nor
// encryption), netstring frames of JSON both ways. The softphone sends its events to the
// latest connection only, so one connection carries the commands and the events alike.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "telephony/sip/ControlMessage.h"
#include "telephony/sip/Netstring.h"

namespace platform::telephony::sip {

// The longest frame taken; the softphone's are a few hundred bytes.
constexpr std::size_t longestControlFrame = 64 * 1024;

// Empty when address is one that open takes, else why not.
std::string checkControlAddress(std::string_view address);

class ControlConnection {
 public:
  // Connects to "HOST:PORT" (an IPv4 address or a bracketed IPv6 address of this machine, and
  // a port); nothing, with the reason in error, when the address is not such or no socket
  // listens there.
  static std::unique_ptr<ControlConnection> open(std::string_view address, std::string& error);
  ~ControlConnection();
  ControlConnection(const ControlConnection&) = delete;
  ControlConnection& operator=(const ControlConnection&) = delete;

  int descriptor() const { return fd_; }
  const std::string& address() const { return address_; }

  enum class Received {
    open,
    closed,     // the softphone closed it, or the socket failed
    malformed,  // a malformed frame, or one that is no JSON object
  };
  // Reads what has arrived, without waiting, and appends the messages it completes. Once the
  // connection is over, with the reason in error, it is closed.
  Received receive(std::vector<ControlMessage>& messages, std::string& error);
  // Sends a command and gives its token, which the response carries back; nothing, with the
  // reason in error, when it cannot be written within a second (the connection is then closed).
  std::optional<std::string> send(std::string_view command, std::string_view params, std::string& error);

 private:
  ControlConnection(int fd, std::string address) : fd_(fd), address_(std::move(address)) {}
  void close();

  int fd_ = -1;
  std::string address_;
  NetstringReader reader_{longestControlFrame};
  unsigned nextToken_ = 1;
};

}  // namespace platform::telephony::sip
