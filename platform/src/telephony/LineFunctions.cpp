// The line functions of device/tapi.h over the simulated devices of TelephonyState.

#include "device/tapi.h"

#include <algorithm>
#include <string>
#include <vector>

#include "device/winbase.h"
#include "kernel/TickCount.h"
#include "telephony/LineChoice.h"
#include "telephony/TelephonyState.h"
#include "telephony/VariablePart.h"

namespace platform::telephony {
namespace {

// The major version is in the high word and the minor in the low one, so the range is 1.4 to 2.0.
constexpr DWORD lowestVersion = 0x00010004;
constexpr DWORD highestVersion = 0x00020000;
constexpr DWORD anyPrivilege = LINECALLPRIVILEGE_NONE | LINECALLPRIVILEGE_MONITOR | LINECALLPRIVILEGE_OWNER;

bool knownApp(HLINEAPP app) { return app != 0 && state().apps.contains(app); }

// Device ids are indexes into the configured devices, counted from 0; with no devices configured,
// every id is refused.
bool knownDevice(DWORD device) { return device < state().config.devices.size(); }

// Does not check the index, so callers test knownDevice() first.
const LineDeviceConfig& deviceConfig(DWORD device) { return state().config.devices[device]; }

// Any one of the three settings is enough. The count takes in the current call, because
// lineInitialize raises initializeCalls beforehand: with reinitCalls at 2, calls 1 and 2 answer
// REINIT and call 3 goes on.
bool reinitialising() {
  TelephonyState& s = state();
  if (s.config.reinitForever || s.initializeCalls <= s.config.reinitCalls) return true;
  return s.config.reinitForMs > 0 && GetTickCount() - s.configuredAt < s.config.reinitForMs;
}

std::u16string lineName(DWORD device) {
  // The text is plain ASCII, so widening it character by character gives valid UTF-16.
  const std::string name = "Voice line " + std::to_string(device);
  return std::u16string(name.begin(), name.end());
}

// Gives 0 when no program has the device open.
HLINE firstLineOn(DWORD device) {
  for (const auto& [handle, line] : state().lines) {
    if (line.device == device) return handle;
  }
  return 0;
}

// Finishes a request the asynchronous way: the caller gets a positive id, and the queued
// LINE_REPLY carries the same id with result 0. Once 0x7FFFFFFF has been handed out the next id is
// 1, since a larger one would turn negative as a LONG and read as an error, and 0 is no request
// id.
LONG completeRequest() {
  const DWORD id = state().nextRequestId++;
  if (state().nextRequestId > 0x7FFFFFFF) state().nextRequestId = 1;
  queueEvent({{0, LINE_REPLY, id, 0, 0}, EventTarget::everyLine, {}});
  return static_cast<LONG>(id);
}

}  // namespace
}  // namespace platform::telephony

using namespace platform::telephony;

LONG lineInitialize(LPHLINEAPP lphLineApp, HINSTANCE, LINECALLBACK lpfnCallback, LPCWSTR, LPDWORD lpdwNumDevs) {
  if (!lphLineApp || !lpfnCallback || !lpdwNumDevs) return LINEERR_INVALPOINTER;
  TelephonyState& s = state();
  // Counted before the line and the settings are looked at, so refused attempts count too;
  // reinitialising() depends on that. Calls with a null pointer are not counted.
  ++s.initializeCalls;
  if (!lineAvailable()) return LINEERR_OPERATIONUNAVAIL;
  if (reinitialising()) {
    // Moves the tick count on, so that a program retrying in a tight loop still gets to the end of
    // a reinitForMs period.
    platform::kernel::advanceTickCount(reinitAnswerMs);
    return LINEERR_REINIT;
  }
  if (s.config.initializeError != 0) return s.config.initializeError;
  const HLINEAPP app = newHandle();
  s.apps[app] = lpfnCallback;
  *lphLineApp = app;
  *lpdwNumDevs = static_cast<DWORD>(s.config.devices.size());
  return 0;
}

LONG lineNegotiateAPIVersion(HLINEAPP hLineApp, DWORD dwDeviceID, DWORD dwAPILowVersion, DWORD dwAPIHighVersion,
                             LPDWORD lpdwAPIVersion, LPLINEEXTENSIONID lpExtensionID) {
  if (!knownApp(hLineApp)) return LINEERR_INVALAPPHANDLE;
  if (!knownDevice(dwDeviceID)) return LINEERR_BADDEVICEID;
  if (!lpdwAPIVersion) return LINEERR_INVALPOINTER;
  if (deviceConfig(dwDeviceID).failNegotiation) return LINEERR_INCOMPATIBLEAPIVERSION;
  // Picks the highest version both sides know. A program offering 1.4 to 3.0 gets 2.0; one
  // offering 2.1 to 3.0 also comes to 2.0, which is below its own lower bound, and is refused.
  const DWORD version = std::min(dwAPIHighVersion, highestVersion);
  if (version < std::max(dwAPILowVersion, lowestVersion)) return LINEERR_INCOMPATIBLEAPIVERSION;
  *lpdwAPIVersion = version;
  // A zeroed extension ID is how TAPI says that a line has no device-specific extensions.
  if (lpExtensionID) *lpExtensionID = LINEEXTENSIONID{};
  return 0;
}

LONG lineGetDevCaps(HLINEAPP hLineApp, DWORD dwDeviceID, DWORD dwAPIVersion, DWORD, LPLINEDEVCAPS lpLineDevCaps) {
  if (!knownApp(hLineApp)) return LINEERR_INVALAPPHANDLE;
  if (!knownDevice(dwDeviceID)) return LINEERR_BADDEVICEID;
  if (dwAPIVersion < lowestVersion || dwAPIVersion > highestVersion) return LINEERR_INCOMPATIBLEAPIVERSION;
  if (!lpLineDevCaps) return LINEERR_INVALPOINTER;
  const LineDeviceConfig& device = deviceConfig(dwDeviceID);
  if (device.failCapabilities) return LINEERR_OPERATIONFAILED;
  // Just the fixed structure has to fit; the texts and extra bytes behind it are left to
  // VariablePart and cause no error here.
  if (lpLineDevCaps->dwTotalSize < sizeof(LINEDEVCAPS)) return LINEERR_STRUCTURETOOSMALL;

  // Filled in locally, with the caller's dwTotalSize carried over, so that the program's buffer is
  // not written before writeTo().
  LINEDEVCAPS caps{};
  caps.dwTotalSize = lpLineDevCaps->dwTotalSize;
  caps.dwPermanentLineID = dwDeviceID;
  caps.dwStringFormat = STRINGFORMAT_UNICODE;
  caps.dwNumAddresses = 1;
  caps.dwMaxNumActiveCalls = 1;
  caps.dwMediaModes = device.interactiveVoice ? LINEMEDIAMODE_INTERACTIVEVOICE : LINEMEDIAMODE_DATAMODEM;
  VariablePart data(sizeof(LINEDEVCAPS));
  data.addText(u"Simulated network", caps.dwProviderInfoSize, caps.dwProviderInfoOffset);
  data.addText(lineName(dwDeviceID), caps.dwLineNameSize, caps.dwLineNameOffset);
  // Zero bytes that do nothing but enlarge the answer, as set by "line extra caps".
  data.addBytes(std::vector<BYTE>(device.extraCapabilityBytes, 0), caps.dwDevSpecificSize, caps.dwDevSpecificOffset);
  data.writeTo(caps, lpLineDevCaps);
  return 0;
}

LONG lineOpen(HLINEAPP hLineApp, DWORD dwDeviceID, LPHLINE lphLine, DWORD dwAPIVersion, DWORD,
              DWORD_PTR dwCallbackInstance, DWORD dwPrivileges, DWORD dwMediaModes, LPLINECALLPARAMS) {
  if (!knownApp(hLineApp)) return LINEERR_INVALAPPHANDLE;
  if (!knownDevice(dwDeviceID)) return LINEERR_BADDEVICEID;
  if (!lphLine) return LINEERR_INVALPOINTER;
  if (dwAPIVersion < lowestVersion || dwAPIVersion > highestVersion) return LINEERR_INCOMPATIBLEAPIVERSION;
  // LINECALLPRIVILEGE_NONE is a bit of its own, so a value of 0 selects nothing and is refused, as
  // is any bit outside the mask.
  if (dwPrivileges == 0 || (dwPrivileges & ~anyPrivilege) != 0) return LINEERR_INVALPRIVSELECT;
  // Media modes are required of an owner only; a monitor may pass 0.
  if ((dwPrivileges & LINECALLPRIVILEGE_OWNER) && dwMediaModes == 0) return LINEERR_INVALMEDIAMODE;
  if (state().config.failOpen) return LINEERR_OPERATIONFAILED;
  const HLINE line = newHandle();
  state().lines[line] = OpenLine{hLineApp, dwDeviceID, dwCallbackInstance, dwPrivileges, 0};
  *lphLine = line;
  return 0;
}

LONG lineSetStatusMessages(HLINE hLine, DWORD dwLineStates, DWORD) {
  auto line = state().lines.find(hLine);
  if (hLine == 0 || line == state().lines.end()) return LINEERR_INVALLINEHANDLE;
  if (state().config.failStatusMessages) return LINEERR_OPERATIONFAILED;
  // Replaces the earlier selection rather than adding to it; bits outside LINEDEVSTATE_ALL are
  // dropped without an error.
  line->second.lineStates = dwLineStates & LINEDEVSTATE_ALL;
  return 0;
}

LONG lineGetCallInfo(HCALL hCall, LPLINECALLINFO lpCallInfo) {
  auto call = state().calls.find(hCall);
  if (hCall == 0 || call == state().calls.end()) return LINEERR_INVALCALLHANDLE;
  if (!lpCallInfo) return LINEERR_INVALPOINTER;
  if (lpCallInfo->dwTotalSize < sizeof(LINECALLINFO)) return LINEERR_STRUCTURETOOSMALL;
  const CallInfoData& data = call->second;

  LINECALLINFO info{};
  info.dwTotalSize = lpCallInfo->dwTotalSize;
  // The first line open on the call's device, whichever program asks, or 0 when none is open.
  info.hLine = firstLineOn(data.device);
  info.dwLineDeviceID = data.device;
  info.dwMediaMode = LINEMEDIAMODE_INTERACTIVEVOICE;
  info.dwCallID = data.callId;
  info.dwCallStates = data.states;
  info.dwOrigin = data.origin;
  info.dwCallerIDFlags = data.callerId.empty() ? LINECALLPARTYID_UNKNOWN : LINECALLPARTYID_ADDRESS;
  info.dwCalledIDFlags = data.calledId.empty() ? LINECALLPARTYID_UNKNOWN : LINECALLPARTYID_ADDRESS;
  VariablePart part(sizeof(LINECALLINFO));
  part.addText(data.callerId, info.dwCallerIDSize, info.dwCallerIDOffset);
  part.addText(data.calledId, info.dwCalledIDSize, info.dwCalledIDOffset);
  if (!data.callerName.empty()) {
    // Added to the flag for the number, so that number and name can both be announced; without a
    // name its size and offset stay 0.
    info.dwCallerIDFlags |= LINECALLPARTYID_NAME;
    part.addText(data.callerName, info.dwCallerIDNameSize, info.dwCallerIDNameOffset);
  }
  part.addBytes(std::vector<BYTE>(state().config.extraCallInfoBytes, 0), info.dwDevSpecificSize,
                info.dwDevSpecificOffset);
  part.writeTo(info, lpCallInfo);
  return 0;
}

LONG lineClose(HLINE hLine) {
  if (hLine == 0 || !state().lines.contains(hLine)) return LINEERR_INVALLINEHANDLE;
  // A configured failure leaves the line in the table, still open and usable.
  if (state().config.failClose) return LINEERR_OPERATIONFAILED;
  state().lines.erase(hLine);
  return 0;
}

LONG lineShutdown(HLINEAPP hLineApp) {
  if (!knownApp(hLineApp)) return LINEERR_INVALAPPHANDLE;
  if (state().config.failShutdown) return LINEERR_OPERATIONFAILED;
  // Lines the program left open go with it, so that none keeps the handle of an application that
  // is gone.
  std::erase_if(state().lines, [&](const auto& entry) { return entry.second.app == hLineApp; });
  state().apps.erase(hLineApp);
  return 0;
}

LONG lineAnswer(HCALL hCall, LPCSTR, DWORD) {
  // Only the call now up can be answered. The test for 0 keeps a null handle from matching a
  // current handle that is itself 0.
  if (hCall == 0 || hCall != state().current.handle) return LINEERR_INVALCALLHANDLE;
  if (state().current.state != CallState::offering) return LINEERR_INVALCALLSTATE;
  // Acts before the reply is queued, so any event that answering queues goes in ahead of
  // LINE_REPLY.
  answer();
  return completeRequest();
}

LONG lineDrop(HCALL hCall, LPCSTR, DWORD) {
  if (hCall == 0 || hCall != state().current.handle) return LINEERR_INVALCALLHANDLE;
  // Unlike lineAnswer this tests no call state, so a call can be dropped while it is still being
  // offered.
  hangup();
  return completeRequest();
}
