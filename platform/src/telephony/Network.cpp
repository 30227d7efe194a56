// The device's phone network: one call at a time, with the events a real line reports and
// the phone's own call window while the call rings or is up. The line's backend reports its
// calls here; the device's requests go through here to the backend.

#include "platform/Telephony.h"

#include <ctime>
#include <utility>

#include "core/ChangeNotifier.h"
#include "device/tapi.h"
#include "device/winbase.h"
#include "device/winuser.h"
#include "messages/Messages.h"
#include "platform/Model.h"
#include "platform/PhoneSettings.h"
#include "platform/SystemWindows.h"
#include "telephony/LineBackend.h"
#include "telephony/TelephonyState.h"

namespace platform::telephony {
namespace {

// Covers the whole screen, measured when the call starts. The handle goes into the call's entry,
// and forgetCall destroys the window.
HWND openCallWindow() {
  SystemWindowParams params;
  params.className = "phone";
  params.title = phone::callWindowTitle();
  params.visible = true;
  params.keptFromPrograms = true;
  const ScreenSize screen = model::screen();
  params.rect = RECT{0, 0, screen.width, screen.height};
  return createSystemWindow(std::move(params));
}

// The event takes its handle from the current call at the moment of queueing, so this has to run
// after current is filled and before it is reset.
void queueCallEvent(DWORD message, std::uintptr_t param1, std::uintptr_t param2 = 0) {
  queueEvent({{state().current.handle, message, param1, param2, 0}, EventTarget::everyLine, {}});
}

// A device the network's calls use: the last one with interactive voice.
DWORD voiceDevice() {
  // The test compares i before the decrement, so the unsigned index runs from the last device down
  // to 0 without wrapping. With voice on devices 0 and 1 of three, the result is 1; with none it
  // is 0.
  const auto& devices = state().config.devices;
  for (std::size_t i = devices.size(); i-- > 0;) {
    if (devices[i].interactiveVoice) return static_cast<DWORD>(i);
  }
  return 0;
}

// Returns an empty text when the call has started, else the error to show, with nothing changed.
std::string startCall(std::u16string_view number, std::u16string_view name, bool incoming) {
  TelephonyState& s = state();
  if (s.current.state != CallState::idle) return messages::tr("a call is already up");
  const HCALL handle = newHandle();
  // Filled before any event is queued, since queueCallEvent reads the handle from here.
  s.current = SimulatedCall{handle, incoming, false, incoming ? CallState::offering : CallState::dialing,
                            std::u16string(number), std::u16string(name),
                            static_cast<std::int64_t>(std::time(nullptr))};
  // These copies outlive the call: reportEnded resets current, while currentNumber and currentName
  // go on answering from here.
  s.lastNumber = s.current.number;
  s.lastName = s.current.name;

  CallInfoData info;
  info.device = voiceDevice();
  info.callId = handle;
  info.origin = incoming ? LINECALLORIGIN_INBOUND : LINECALLORIGIN_OUTBOUND;
  info.states = incoming ? LINECALLSTATE_OFFERING : LINECALLSTATE_DIALING;
  (incoming ? info.callerId : info.calledId) = s.current.number;
  info.callerName = s.current.name;
  info.window = openCallWindow();
  // Stored before the events are queued, so the entry is there when a callback asks about the
  // handle it was given.
  s.calls[handle] = std::move(info);

  // Goes first, so programs learn the handle before they get states for it. The device is 0 here
  // because deliver puts each line's own handle in its place; the call's handle travels as the
  // second parameter.
  queueEvent({{0, LINE_APPNEWCALL, 0, handle, LINECALLPRIVILEGE_MONITOR}, EventTarget::everyLineAsDevice, {}});
  core::announce({ChangeKind::call});
  if (incoming) {
    queueCallEvent(LINE_CALLSTATE, LINECALLSTATE_OFFERING);
    queueCallEvent(LINE_CALLINFO, LINECALLINFOSTATE_CALLERID);
  } else {
    queueCallEvent(LINE_CALLSTATE, LINECALLSTATE_DIALING);
    queueCallEvent(LINE_CALLINFO, LINECALLINFOSTATE_MEDIAMODE);
  }
  return {};
}

// The call information and the phone's window stay until the idle state has been reported.
void forgetCall(HCALL handle) {
  // An unknown handle is ignored, which also makes a second call for the same handle harmless.
  auto call = state().calls.find(handle);
  if (call == state().calls.end()) return;
  HWND window = call->second.window;
  // The entry goes before its window, so code that runs during the destruction can no longer find
  // the window through callWindow.
  state().calls.erase(call);
  if (window) destroySystemWindow(window);
}

}  // namespace

// Replaces the settings and restarts the tick count and the initialize counter; open lines,
// applications and a call that is up stay as they are.
void configure(const TelephonyConfig& config) {
  state().config = config;
  state().configuredAt = GetTickCount();
  state().initializeCalls = 0;
}

const TelephonyConfig& configuration() { return state().config; }

std::string reportIncoming(std::u16string_view callerNumber, std::u16string_view callerName) {
  return startCall(callerNumber, callerName, true);
}

std::string reportOutgoing(std::u16string_view calledNumber) { return startCall(calledNumber, {}, false); }

// Accepted while an incoming call rings and also once it is connected. The number is kept in three
// places (current, lastNumber and the call's information), and all are updated before the event
// that sends programs to read it. The name stays unchanged.
std::string reportCallerId(std::u16string_view callerNumber) {
  SimulatedCall& call = state().current;
  if (call.state == CallState::idle) return messages::tr("no call is up");
  if (!call.incoming) return messages::tr("the call up is an outgoing one");
  call.number = callerNumber;
  state().lastNumber = call.number;
  if (auto info = state().calls.find(call.handle); info != state().calls.end()) info->second.callerId = call.number;
  queueCallEvent(LINE_CALLINFO, LINECALLINFOSTATE_CALLERID);
  return {};
}

std::string reportConnected() {
  SimulatedCall& call = state().current;
  if (call.state == CallState::idle) return messages::tr("no call is up");
  if (call.state == CallState::connected) return messages::tr("the call is already connected");
  call.state = CallState::connected;
  // Stays set for the rest of the call, so the listener can tell an answered call from a missed
  // one after the state has moved on.
  call.everConnected = true;
  if (auto info = state().calls.find(call.handle); info != state().calls.end()) {
    info->second.states = LINECALLSTATE_CONNECTED;
  }
  queueCallEvent(LINE_CALLSTATE, LINECALLSTATE_CONNECTED);
  core::announce({ChangeKind::call});
  return {};
}

std::string reportEnded() {
  TelephonyState& s = state();
  if (s.current.state == CallState::idle) return messages::tr("no call is up");
  // A copy, because current is reset before the listener gets to see the call.
  const SimulatedCall ended = s.current;
  if (auto info = s.calls.find(ended.handle); info != s.calls.end()) {
    info->second.states = LINECALLSTATE_DISCONNECTED;
  }
  // Queued while current still holds the call; after the reset below, the event would carry handle
  // 0.
  queueCallEvent(LINE_CALLSTATE, LINECALLSTATE_DISCONNECTED, LINEDISCONNECTMODE_NORMAL);
  const HCALL handle = ended.handle;
  // The cleanup rides on the last event, so the call's information and window last through the
  // delivery of both events. It runs even when no line hears the event.
  queueEvent({{handle, LINE_CALLSTATE, LINECALLSTATE_IDLE, 0, 0}, EventTarget::everyLine,
              [handle] { forgetCall(handle); }});
  // Reset before the listener runs, so the network already reads as idle there and a new call can
  // start. The old entry in calls may still await its idle event then.
  s.current = SimulatedCall{};
  if (s.callEnded) s.callEnded(ended);
  core::announce({ChangeKind::call});
  return {};
}

// Only the listener hears of such a call: no event is queued, no window opens, and current and
// lastNumber keep their values.
void reportUnshownCall(const UnshownCall& call) {
  if (!state().callEnded) return;
  SimulatedCall ended;
  ended.incoming = call.incoming;
  ended.everConnected = call.answered;
  ended.number = call.number;
  ended.name = call.name;
  ended.startUtc = call.startUtc;
  state().callEnded(ended);
}

// The request only asks the backend; the call comes up when the backend calls reportIncoming,
// which checks for a running call again.
std::string ring(std::u16string_view callerNumber, std::u16string_view callerName) {
  if (state().current.state != CallState::idle) return messages::tr("a call is already up");
  return lineBackend().ring(callerNumber, callerName);
}

std::string dial(std::u16string_view calledNumber) {
  if (state().current.state != CallState::idle) return messages::tr("a call is already up");
  return lineBackend().dial(calledNumber);
}

// Passes for dialing as well as offering, so on the emulated line it also connects an outgoing
// call.
std::string answer() {
  const CallState now = state().current.state;
  if (now == CallState::idle) return messages::tr("no call is up");
  if (now == CallState::connected) return messages::tr("the call is already connected");
  return lineBackend().answer();
}

std::string hangup() {
  if (state().current.state == CallState::idle) return messages::tr("no call is up");
  return lineBackend().hangup();
}

CallState callState() { return state().current.state; }

const char* callStateName(CallState callState) {
  switch (callState) {
    case CallState::idle:
      return "idle";
    case CallState::offering:
      return "offering";
    case CallState::dialing:
      return "dialing";
    case CallState::connected:
      return "connected";
  }
  // Reached only by a value outside the enumeration.
  return "idle";
}

std::u16string currentNumber() { return state().lastNumber; }

std::u16string currentName() { return state().lastName; }

// Zero when no call is up.
DWORD currentCallHandle() { return state().current.handle; }

HWND callWindow() {
  // Searches from the highest handle down, normally the newest call. An ended call's window can
  // still be found until its idle event was delivered; IsWindow passes over one already destroyed.
  const auto& calls = state().calls;
  for (auto call = calls.rbegin(); call != calls.rend(); ++call) {
    if (call->second.window && IsWindow(call->second.window)) return call->second.window;
  }
  return nullptr;
}

int openLineCount() { return static_cast<int>(state().lines.size()); }

// The device is passed on as given, but only lines accepted by lineHearsCalls receive the event.
void queueLineEvent(const LineEvent& event) { queueEvent({event, EventTarget::everyLine, {}}); }

bool lineEventsPending() { return !state().events.empty(); }

}  // namespace platform::telephony
