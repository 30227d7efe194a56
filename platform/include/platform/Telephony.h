#pragma once
// The simulated line devices and phone network behind device/tapi.h.
//
// A call rings, is dialled, answered and hung up through the network operations here (the
// script's "ring", "dial", "answer" and "hangup"); each queues the line events a real line
// reports (on a real line, chosen with --line, the operations act on the real call and the
// events follow what that line reports), and every loop that pumps delivers them, in order, to the callbacks of the lines
// opened with monitor (or owner) privilege on a device that carries interactive voice. The
// configuration makes every failure of the line functions reachable; each boot restores the
// default (one voice line, nothing failing).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "device/types.h"

namespace platform::telephony {

struct LineDeviceConfig {
  bool interactiveVoice = true;
  bool failNegotiation = false;   // lineNegotiateAPIVersion answers LINEERR_INCOMPATIBLEAPIVERSION
  bool failCapabilities = false;  // lineGetDevCaps answers LINEERR_OPERATIONFAILED
  DWORD extraCapabilityBytes = 0;  // device-specific data that makes the capabilities larger
};

struct TelephonyConfig {
  std::vector<LineDeviceConfig> devices = {LineDeviceConfig{}};  // empty: no device at all
  // lineInitialize answers LINEERR_REINIT this many times first, and while fewer ms than
  // reinitForMs have passed on the tick count, or always. Each such answer takes the service
  // reinitAnswerMs of the tick count, so that a program retrying for a while gets there
  // without waiting that long.
  int reinitCalls = 0;
  DWORD reinitForMs = 0;
  bool reinitForever = false;
  LONG initializeError = 0;  // any other result lineInitialize should give (after the above)
  bool failOpen = false;
  bool failStatusMessages = false;
  bool failClose = false;
  bool failShutdown = false;
  DWORD extraCallInfoBytes = 0;  // device-specific data that makes every call's information larger
};

constexpr DWORD reinitAnswerMs = 100;

// Takes effect for the next line function call; the counting of reinitCalls and reinitForMs
// starts anew.
void configure(const TelephonyConfig& config);
const TelephonyConfig& configuration();

enum class CallState { idle, offering, dialing, connected };

// The line the network's calls come from and go to: "emulated" (the default, driven by the
// operations below), "modemmanager[:MODEM]" (a modem on the system bus), "sip:HOST:PORT" (a
// softphone's control socket). The value of --line, else the device's kept setting.
struct LineStatus {
  std::string kind;    // "emulated", "modemmanager", "sip"
  std::string target;  // the modem or address given; empty for the emulated line
  std::string state;   // "ready", "connecting", "waiting" (for its modem or softphone), "failed"
  std::string detail;  // in a person's words: which modem, why not ready; empty when nothing to say
};
LineStatus lineStatus();
// One line for a person: "modemmanager ready: /org/freedesktop/ModemManager1/Modem/0".
std::string lineStatusText();
// Empty when value names a line this build can run, else why not.
std::string checkLineChoice(std::string_view value);
// The line the device kept (<root>/.device/line), "emulated" when none is kept.
std::string keptLineChoice();
// Keeps value as the device's line for its next starts; empty when kept, else why not.
std::string keepLineChoice(std::string_view value);

// Each returns an empty text when done, else the reason it could not be (a call is already
// up, there is no call, ...).
// The caller's name, when the network gives one, is reported as the caller ID name and kept
// by the call log.
std::string ring(std::u16string_view callerNumber, std::u16string_view callerName = {});
std::string dial(std::u16string_view calledNumber);
std::string answer();  // the other party (or the device) answers: connected
std::string hangup();  // disconnected, then idle; the call goes to the call log

CallState callState();
const char* callStateName(CallState state);  // "idle", "offering", "dialing", "connected"
std::u16string currentNumber();  // of the call up, else of the last call
std::u16string currentName();    // the caller's name the network gave with it, or empty

// The handle of the call up, 0 when none.
DWORD currentCallHandle();
// The phone's own call window while a call rings or is up, else null.
HWND callWindow();
// Lines opened and not closed (by any application of this process).
int openLineCount();

// Any line event, for tests: delivered like the network's own, to every monitoring line,
// after the events already queued.
struct LineEvent {
  DWORD device = 0;  // the call handle for call messages, else the line handle
  DWORD message = 0;
  std::uintptr_t param1 = 0;
  std::uintptr_t param2 = 0;
  std::uintptr_t param3 = 0;
};
void queueLineEvent(const LineEvent& event);
// Events queued and not yet delivered.
bool lineEventsPending();

}  // namespace platform::telephony
