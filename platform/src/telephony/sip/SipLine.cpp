/*
 * Joins a softphone's calls to the device through one control connection. The owner waits on
 * descriptor and timeoutMs and then calls dispatchReady, which either tries the address again or
 * reads messages and passes them to the response and call event handlers. The device's call is in
 * call_ and the softphone's further calls wait in others_; endCall moves the oldest of them up,
 * while lost clears both. A failed send leaves the cleanup to its caller, which must call lost.
 */
#include "telephony/sip/SipLine.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

#include "messages/Messages.h"
#include "platform/Utf.h"

namespace platform::telephony::sip {
namespace {

// Also printed in the messages as a count, so its unit must stay seconds to match their text.
constexpr auto retryEvery = std::chrono::seconds(2);
constexpr const char* kindName = "sip";
// Commands whose answer is awaited; a softphone that never answers does not grow the list.
constexpr std::size_t longestAsked = 16;

bool isCallEvent(const ControlMessage& m) { return m.event && m.eventClass == "call"; }

}  // namespace

// Checks the address without connecting; the first attempt is made by start.
std::unique_ptr<LineBackend> makeSipLine(std::string_view argument, std::string& error) {
  error = checkControlAddress(argument);
  if (!error.empty()) return nullptr;
  return std::make_unique<SipLine>(std::string(argument));
}

void SipLine::report(const std::string& text) const {
  std::fprintf(stderr, "%s\n", messages::fill(messages::tr("device: line sip:%1: %2"), {address_, text}).c_str());
}

// A softphone that isn't running yet is no failure to start: the reason is reported, the result is
// still empty, and dispatchReady tries again later.
std::string SipLine::start() {
  if (!connect()) report(messages::fill(messages::tr("%1; trying again every %2 s"), {problem_, std::to_string(retryEvery.count())}));
  return {};
}

void SipLine::stop() {
  connection_.reset();
  asked_.clear();
  call_.reset();
  others_.clear();
}

// A failure sets both problem_, which status and dial show, and nextTry_, which timeoutMs and
// dispatchReady go by.
bool SipLine::connect() {
  std::string error;
  connection_ = ControlConnection::open(address_, error);
  if (!connection_) {
    problem_ = error;
    nextTry_ = std::chrono::steady_clock::now() + retryEvery;
    return false;
  }
  problem_.clear();
  return true;
}

// The milliseconds until the next attempt, 0 once it is due. There is none to wait for while
// connected or after broken framing, hence -1.
int SipLine::timeoutMs() const {
  if (connection_ || broken_) return -1;
  const auto left =
      std::chrono::duration_cast<std::chrono::milliseconds>(nextTry_ - std::chrono::steady_clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

bool SipLine::dispatchReady() {
  if (!connection_) {
    if (broken_ || std::chrono::steady_clock::now() < nextTry_) return false;
    if (connect()) report(messages::tr("connected"));
    return true;
  }
  std::vector<ControlMessage> messages;
  std::string error;
  const ControlConnection::Received received = connection_->receive(messages, error);
  // Messages come before the loss: a CALL_CLOSED that arrived just ahead of the disconnect still
  // ends its call in the usual way.
  for (const ControlMessage& message : messages) handle(message);
  if (received != ControlConnection::Received::open) lost(error, received == ControlConnection::Received::closed);
  return !messages.empty() || received != ControlConnection::Received::open;
}

// others_ is emptied before the device's call ends, and endCall is not used, because no waiting
// call can be taken over once the connection is gone. Those calls are reported as unshown here,
// since their closing events will no longer arrive.
void SipLine::lost(const std::string& why, bool retry) {
  connection_.reset();
  asked_.clear();
  problem_ = why;
  broken_ = !retry;
  nextTry_ = std::chrono::steady_clock::now() + retryEvery;
  report(retry ? messages::fill(messages::tr("%1; trying again every %2 s"), {why, std::to_string(retryEvery.count())})
               : messages::fill(messages::tr("%1; the line is closed"), {why}));
  for (const OtherCall& other : others_) reportUnshownCall(other.call);
  others_.clear();
  if (call_) {
    call_.reset();
    reportEnded();
  }
}

// Ends the device's call before offering the next one, so that the device is free to take it. A
// call answered on the softphone while it waited is reported as connected straight after it is
// shown.
void SipLine::endCall() {
  call_.reset();
  reportEnded();
  if (others_.empty()) return;
  // Copied, because the erase below would leave a reference into others_ pointing at another call
  // or past the end.
  const OtherCall next = others_.front();
  others_.erase(others_.begin());
  const UnshownCall& c = next.call;
  if (!(c.incoming ? reportIncoming(c.number, c.name) : reportOutgoing(c.number)).empty()) return;
  call_ = Call{next.id, c.incoming};
  if (c.answered) reportConnected();
}

void SipLine::handle(const ControlMessage& message) {
  if (message.response) {
    handleResponse(message);
  } else if (isCallEvent(message) && !message.id.empty()) {
    handleCallEvent(message);
  }
}

void SipLine::handleResponse(const ControlMessage& m) {
  // A token not on the list is ignored: that covers callfind, which send doesn't record, and
  // entries dropped when the list was full.
  const auto asked = std::find_if(asked_.begin(), asked_.end(), [&](const Asked& a) { return a.token == m.token; });
  if (asked == asked_.end()) return;
  // Copied before the erase, which invalidates asked. The name is still needed for the report and
  // the dial check.
  const std::string command = asked->command;
  asked_.erase(asked);
  if (m.ok) return;
  report(messages::fill(messages::tr("the softphone did not %1: %2"), {command, m.data}));
  // A dialled call the softphone never started is over.
  if (command == "dial" && call_ && call_->id.empty() && !call_->incoming) endCall();
}

// Needs an open connection; callers check connection_ first.
bool SipLine::send(const std::string& command, std::string_view params, std::string& error) {
  std::optional<std::string> token = connection_->send(command, params, error);
  if (!token) return false;
  if (command == "callfind") return true;  // answers ok even when it finds nothing
  // With 16 commands unanswered the oldest is forgotten, and a late refusal of it goes unreported.
  if (asked_.size() >= longestAsked) asked_.erase(asked_.begin());
  asked_.push_back({*token, command});
  return true;
}

void SipLine::handleCallEvent(const ControlMessage& m) {
  const bool ends = m.type == "CALL_CLOSED";
  const bool outgoing = m.direction == "outgoing";
  // A dialled call gets its id from the first event of an outgoing call the device has not
  // seen: ringing, progress, established, or closed when the far side refused at once.
  auto other = std::find_if(others_.begin(), others_.end(), [&](const OtherCall& o) { return o.id == m.id; });
  // The id is taken before the comparison below, so that this same event is then handled as the
  // dialled call's. A call already in others_ is ruled out, as it was placed on the softphone and
  // is not the one dialled here.
  if (call_ && call_->id.empty() && !call_->incoming && outgoing && other == others_.end()) call_->id = m.id;

  if (call_ && m.id == call_->id) {
    if (m.type == "CALL_ESTABLISHED") reportConnected();
    // endCall may change both call_ and others_, which makes the iterator other unusable; the
    // return keeps it from being used after that.
    if (ends) endCall();
    return;
  }
  if (other != others_.end()) {
    if (m.type == "CALL_ESTABLISHED") other->call.answered = true;
    if (ends) {
      reportUnshownCall(other->call);
      others_.erase(other);
    }
    return;
  }
  // A call the device has not seen yet: its first event.
  const bool starts = m.type == "CALL_INCOMING" ||
                      (outgoing && (m.type == "CALL_RINGING" || m.type == "CALL_PROGRESS" || m.type == "CALL_ESTABLISHED"));
  // Other events of unknown calls are dropped, among them the CALL_CLOSED that follows a hangup,
  // whose call the device has already let go.
  if (!starts) return;
  const std::u16string number = numberOfUri(m.peerUri);
  const std::u16string name = toUtf16(m.peerName);
  // callState is asked as well, since the device may be busy though this line has no call. A call
  // it is too busy for, or refuses, goes to others_ below.
  if (!call_ && callState() == CallState::idle) {
    const std::string refused = outgoing ? reportOutgoing(number) : reportIncoming(number, name);
    if (refused.empty()) {
      call_ = Call{m.id, !outgoing};
      if (m.type == "CALL_ESTABLISHED") reportConnected();
      return;
    }
  }
  UnshownCall call;
  call.incoming = !outgoing;
  call.answered = m.type == "CALL_ESTABLISHED";
  call.number = number;
  call.name = name;
  call.startUtc = static_cast<std::int64_t>(std::time(nullptr));
  others_.push_back({m.id, std::move(call)});
}

std::string SipLine::dial(std::u16string_view calledNumber) {
  if (!connection_) return messages::fill(messages::tr("the softphone is not connected: %1"), {problem_});
  // The device must accept the call before the softphone is told, so a refusal leaves nothing to
  // undo there.
  std::string refused = reportOutgoing(calledNumber);
  if (!refused.empty()) return refused;
  // Set before sending, so that a failed send lets lost end the call just reported. The empty id
  // marks it as waiting for its first event.
  call_ = Call{{}, false};
  std::string error;
  if (!send("dial", toUtf8(calledNumber), error)) {
    lost(error, true);
    return error;
  }
  return {};
}

// Success means that the command was sent. The device's call becomes connected when
// CALL_ESTABLISHED arrives.
std::string SipLine::answer() {
  if (!call_) return messages::tr("no call is up");
  if (!call_->incoming) return messages::tr("the called party answers an outgoing call");
  if (!connection_) return messages::fill(messages::tr("the softphone is not connected: %1"), {problem_});
  std::string error;
  if (!sendToCall("accept", error)) {
    lost(error, true);
    return error;
  }
  return {};
}

// The softphone's "accept" and "hangup" act on its current call, which is its newest one
// unless a call is chosen first: with a second call waiting that would be the wrong one.
bool SipLine::sendToCall(std::string_view command, std::string& error) {
  // Needs call_ to be set. A dialled call without an id can't be chosen, so the command then goes
  // to whichever call is current.
  if (!call_->id.empty() && !send("callfind", call_->id, error)) return false;
  return send(std::string(command), "", error);
}

std::string SipLine::hangup() {
  if (!call_) return messages::tr("no call is up");
  std::string error;
  // On failure lost has already ended the device's call, so endCall must not run again, and the
  // hang-up still counts as done.
  if (connection_ && !sendToCall("hangup", error)) {
    lost(error, true);
    return {};
  }
  // The device's call ends now; the softphone's word that it closed is not waited for.
  endCall();
  return {};
}

// "waiting" means the address will be tried again, "failed" that it won't be.
LineStatus SipLine::status() const {
  if (connection_) return {kindName, address_, "ready", {}};
  return {kindName, address_, broken_ ? "failed" : "waiting", problem_};
}

}  // namespace platform::telephony::sip
