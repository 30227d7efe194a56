#pragma once
// The state of the simulated lines and network, shared by the line functions and the
// network operations, and the queue through which line events reach the callbacks.

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>

#include "device/tapi.h"
#include "platform/Telephony.h"

namespace platform::telephony {

struct OpenLine {
  HLINEAPP app = 0;
  DWORD device = 0;
  DWORD_PTR instance = 0;
  DWORD privileges = 0;
  DWORD lineStates = 0;
};

// What lineGetCallInfo reports of a call; kept until the call's idle state was delivered.
struct CallInfoData {
  DWORD device = 0;
  DWORD callId = 0;
  DWORD origin = 0;
  DWORD states = 0;
  std::u16string callerId;
  std::u16string callerName;
  std::u16string calledId;
  HWND window = nullptr;  // the phone's call window for this call
};

// The call up on the network.
struct SimulatedCall {
  HCALL handle = 0;
  bool incoming = true;
  bool everConnected = false;
  CallState state = CallState::idle;
  std::u16string number;
  std::u16string name;  // the caller's, when the network gave one
  std::int64_t startUtc = 0;
};

enum class EventTarget {
  everyLine,          // the event's device as given
  everyLineAsDevice,  // each line receives its own handle as the device (line messages)
};

struct QueuedEvent {
  LineEvent event;
  EventTarget target = EventTarget::everyLine;
  std::function<void()> afterDelivery;
};

using CallEndedListener = std::function<void(const SimulatedCall&)>;

struct TelephonyState {
  TelephonyConfig config;
  DWORD configuredAt = 0;  // tick count when the configuration was set
  int initializeCalls = 0;
  std::map<HLINEAPP, LINECALLBACK> apps;
  std::map<HLINE, OpenLine> lines;
  std::map<HCALL, CallInfoData> calls;
  SimulatedCall current;  // state idle when no call is up
  std::u16string lastNumber;
  std::u16string lastName;
  std::deque<QueuedEvent> events;
  DWORD nextHandle = 0x00010001;
  DWORD nextRequestId = 1;
  CallEndedListener callEnded;
};

TelephonyState& state();
// Back to a fresh device: default configuration, no application, line or call.
void resetState();
DWORD newHandle();

void queueEvent(QueuedEvent event);
// Delivers queued events in order until none is left; a callback that runs a nested loop
// delivers the following ones from there. True when any was delivered.
bool deliverQueuedEvents();

// A line on this device hears the network's calls.
bool lineHearsCalls(const OpenLine& line);

void setCallEndedListener(CallEndedListener listener);

}  // namespace platform::telephony
