#pragma once
// The line behind the device's phone network. A backend carries the calls of one line (the
// emulated network, a modem, a softphone) and reports them through the operations below, which
// turn them into the very line events, call states and call information the emulated network
// makes; the device's requests (ring, dial, answer, hang up) reach the backend, which acts on
// its real call and reports what the line then says.
//
// A backend is an event source of the pump: it waits on its descriptor and dispatches what its
// line said, on the GUI thread; it never runs a thread of its own that touches the device.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/EventSource.h"
#include "platform/Telephony.h"

namespace platform::telephony {

class LineBackend : public EventSource {
 public:
  // Connects to the line. Empty when it can be used (its modem or softphone may still be on
  // its way: that is a state, not a failure); else why not, and the device's line functions
  // then answer as a telephony service without a line.
  virtual std::string start() = 0;
  // Before the device ends; the backend leaves its line as it found it.
  virtual void stop() {}

  // The device's requests, each checked against the call up before it reaches the backend:
  // empty when the request went to the line (what the line does about it arrives as reports),
  // else why not.
  virtual std::string ring(std::u16string_view callerNumber, std::u16string_view callerName);
  virtual std::string dial(std::u16string_view calledNumber) = 0;
  virtual std::string answer() = 0;
  virtual std::string hangup() = 0;

  virtual LineStatus status() const = 0;
};

// What a backend's line reports of its call; each empty when taken, else why not (a call is
// already up, there is none). Only one call is up on the device at a time.
std::string reportIncoming(std::u16string_view callerNumber, std::u16string_view callerName = {});
std::string reportOutgoing(std::u16string_view calledNumber);
// The caller's number of the incoming call up, learnt after the call was reported (a modem
// that announces the ring before the caller ID): a caller-ID report again, with the number.
std::string reportCallerId(std::u16string_view callerNumber);
std::string reportConnected();
std::string reportEnded();  // disconnected, then idle; the call goes to the call log

// A call the line had that was never the device's call up (a second call while one was up):
// it joins the call log as it ended, and nothing else sees it.
struct UnshownCall {
  bool incoming = true;
  bool answered = false;
  std::u16string number;
  std::u16string name;
  std::int64_t startUtc = 0;
};
void reportUnshownCall(const UnshownCall& call);

// The backend the device runs on; the emulated network when none was started.
LineBackend& lineBackend();

}  // namespace platform::telephony
