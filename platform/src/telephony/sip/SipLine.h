#pragma once
// A softphone's line (baresip with its ctrl_tcp module), through its control socket on this
// machine. Its calls become the device's: an incoming call's number is the user part of the
// caller's URI as the softphone gives it, its display name the caller's name; the device's
// answer, hang-up and dial become the softphone's "accept", "hangup" and "dial".
//
// One call is the device's at a time. A call the softphone has while another is up (a second
// incoming call, waiting) is not shown: it rings on the softphone alone, and joins the call
// log when it ends; when the device's call ends first, the other becomes the device's call
// (connected at once when it was answered meanwhile). When the softphone goes away the device's call ends, and the line tries
// the address again every few seconds; a softphone that breaks the framing is not tried again.

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "telephony/LineBackend.h"
#include "telephony/sip/ControlConnection.h"

namespace platform::telephony::sip {

class SipLine : public LineBackend {
 public:
  explicit SipLine(std::string address) : address_(std::move(address)) {}

  std::string start() override;
  void stop() override;
  std::string dial(std::u16string_view calledNumber) override;
  std::string answer() override;
  std::string hangup() override;
  LineStatus status() const override;

  int descriptor() const override { return connection_ ? connection_->descriptor() : -1; }
  int timeoutMs() const override;
  bool dispatchReady() override;

 private:
  // The device's call up, as far as the softphone told.
  struct Call {
    std::string id;  // the softphone's; empty while a dialled call has none yet
    bool incoming = true;
  };

  bool connect();
  void handle(const ControlMessage& message);
  void handleCallEvent(const ControlMessage& message);
  void handleResponse(const ControlMessage& message);
  // A command on the connection, its answer awaited; false with the reason when it cannot go.
  bool send(const std::string& command, std::string_view params, std::string& error);
  // The device's call has ended: the oldest other call, if any, becomes the device's.
  void endCall();
  // The connection is over: the device's call ends; retry says whether the address is tried again.
  void lost(const std::string& why, bool retry);
  void report(const std::string& text) const;
  bool sendToCall(std::string_view command, std::string& error);

  std::string address_;
  std::unique_ptr<ControlConnection> connection_;
  std::optional<Call> call_;
  // The softphone's other calls, oldest first.
  struct OtherCall {
    std::string id;
    UnshownCall call;
  };
  std::vector<OtherCall> others_;
  struct Asked {
    std::string token;
    std::string command;
  };
  std::vector<Asked> asked_;  // oldest first
  std::string problem_;  // why the line is not ready
  bool broken_ = false;  // the softphone broke the framing: not tried again
  std::chrono::steady_clock::time_point nextTry_{};
};

// "sip:HOST:PORT"'s backend, for the line choice; null with error when argument is no such
// address.
std::unique_ptr<LineBackend> makeSipLine(std::string_view argument, std::string& error);

}  // namespace platform::telephony::sip
