/*
 * Opens one voice line through TAPI and turns its events into commands for the main window. start
 * negotiates, chooses and opens the device; from then on the line callback passes each event to
 * onLineEvent, which updates the single monitor state and sends the command. The main window's
 * side then reads the number and the call window back through the static accessors. The
 * constructor must run before start, because it resets that state and stores the window, instance
 * and caption that the rest relies on.
 */
#include "telephony/LineMonitor.h"

#include <cstring>
#include <memory>
#include <new>

#include "device/winbase.h"
#include "device/winuser.h"

LineMonitor* lineMonitor = nullptr;

namespace {

constexpr DWORD tapiVersion = 0x00020000;
constexpr DWORD allLineStates = 0x01FFFFFF;
constexpr DWORD_PTR callbackInstance = 1;
constexpr DWORD reinitPromptAfterMs = 5000;
// Starting sizes only; queryGrowing enlarges the buffer when an answer needs more.
constexpr DWORD firstDevCapsSize = 1292;
constexpr DWORD firstCallInfoSize = 1328;
constexpr int titleCapacity = 500;
constexpr LPCWSTR applicationName = u"KestrelLineWatch";

constexpr LPCWSTR errorCaption = u"ERROR";
constexpr LPCWSTR closeErrorCaption = u"error";
constexpr LPCWSTR reinitPrompt = u"cannot init tapi.dll.quit other programs";
constexpr LPCWSTR noDeviceBox = u"INITTAPI";
constexpr LPCWSTR initFailedBox = u"INITTAPI RETURN";
constexpr LPCWSTR negotiationFailedBox = u"SELECTLINE";
constexpr LPCWSTR capabilitiesFailedBox = u"lineNegotiateAPIVersion";
constexpr LPCWSTR openFailedBox = u"LINEOPEN RETURN";
constexpr LPCWSTR statusMessagesFailedBox = u"LINESETSTATUSMESSAGE";
constexpr LPCWSTR closeFailedBox = u"CLOSELINE1";
constexpr LPCWSTR shutdownFailedBox = u"CLOSELINE2";

// Zero handles mean that nothing is open, and a deviceId of -1 that no device is chosen.
struct LineMonitorState {
  HWND mainWindow = nullptr;
  HINSTANCE instance = nullptr;
  WCHAR captionPattern[LineMonitor::captionCapacity] = {};
  HWND callWindowHandle = nullptr;
  HLINEAPP lineApp = 0;
  DWORD deviceCount = 0;
  DWORD mediaModes = 0;
  DWORD apiVersion = 0;
  INT deviceId = -1;
  HLINE line = 0;
  HCALL callHandle = 0;
  // Tells an incoming call from an outgoing one; set by caller ID and cleared at disconnection.
  bool callerIdSeen = false;
  WCHAR number[LineMonitor::numberCapacity] = {};
};

LineMonitorState monitor;

// Copies at most capacity - 1 units and always terminates, so a capacity of 30 keeps 29 units; a
// null text gives an empty string.
void copyCut(WCHAR* out, int capacity, const WCHAR* text) {
  int n = 0;
  for (; text && text[n] && n < capacity - 1; ++n) out[n] = text[n];
  out[n] = 0;
}

void showError(LPCWSTR text, LPCWSTR caption) { MessageBox(nullptr, text, caption, MB_OK); }

// A zeroed structure buffer of the line interface, whose first field is its total size.
class LineBuffer {
 public:
  // Replaces the old buffer, so earlier pointers from as() become invalid and the contents are
  // lost. The size is written into the first field because TAPI reads it there to learn how much
  // it may fill. On failure the buffer is empty and its size 0.
  bool allocate(DWORD size) {
    bytes_.reset(new (std::nothrow) BYTE[size]());
    size_ = bytes_ ? size : 0;
    if (bytes_) std::memcpy(bytes_.get(), &size_, sizeof size_);
    return bytes_ != nullptr;
  }
  template <typename T>
  T* as() {
    return reinterpret_cast<T*>(bytes_.get());
  }
  DWORD size() const { return size_; }
  const BYTE* data() const { return bytes_.get(); }

 private:
  std::unique_ptr<BYTE[]> bytes_;
  DWORD size_ = 0;
};

// Runs query on buffer and, while the answer needs more room than the buffer has, grows the
// buffer to that size and asks again. 0 when the last query succeeded; -1 when growing failed.
template <typename T, typename Query>
LONG queryGrowing(LineBuffer& buffer, Query query) {
  // The caller must have allocated the buffer already, since its fields are read after the first
  // query.
  LONG result = query(buffer.as<T>());
  while (result == 0 && buffer.as<T>()->dwNeededSize > buffer.as<T>()->dwTotalSize) {
    // The needed size is passed by value before the old buffer is freed. With 1328 bytes and an
    // answer needing 1500, the second query runs on 1500.
    if (!buffer.allocate(buffer.as<T>()->dwNeededSize)) return -1;
    result = query(buffer.as<T>());
  }
  return result;
}

void lineCallback(DWORD device, DWORD message, DWORD_PTR instance, DWORD_PTR param1, DWORD_PTR param2,
                  DWORD_PTR param3) {
  LineMonitor::onLineEvent(device, message, instance, param1, param2, param3);
}

LONG initLineApp() {
  DWORD startedAt = GetTickCount();
  LONG result = lineInitialize(&monitor.lineApp, monitor.instance, lineCallback, applicationName, &monitor.deviceCount);
  while (result == LINEERR_REINIT) {
    // The unsigned difference survives the tick counter's wrap: from 0xFFFFFF00 to 0x00000100 it
    // is 512 ms. Cancel restarts the five seconds and the attempts go on.
    if (GetTickCount() - startedAt > reinitPromptAfterMs) {
      // A box that cannot be shown gives up as OK does, rather than retrying for ever.
      if (MessageBox(monitor.mainWindow, reinitPrompt, errorCaption, MB_OKCANCEL) != IDCANCEL) break;
      startedAt = GetTickCount();
    }
    result = lineInitialize(&monitor.lineApp, monitor.instance, lineCallback, applicationName, &monitor.deviceCount);
  }
  if (result != 0) return result;
  if (monitor.deviceCount == 0) {
    showError(noDeviceBox, errorCaption);
    // The application handle is already open at this point; start shuts it down on any nonzero
    // result.
    return LINEERR_NODEVICE;
  }
  return 0;
}

// Goes through all devices and keeps the last one that carries interactive voice: if devices 0 and
// 2 do, the choice is 2. A device that fails a query is skipped after its box, and running out of
// memory ends the search with the choice made so far.
INT chooseVoiceLine() {
  INT choice = -1;
  for (DWORD device = 0; device < monitor.deviceCount; ++device) {
    DWORD version = 0;
    LINEEXTENSIONID extension{};
    // The same version is both the lower and the upper bound, so a device must support exactly
    // that one.
    if (lineNegotiateAPIVersion(monitor.lineApp, device, tapiVersion, tapiVersion, &version, &extension) != 0) {
      showError(negotiationFailedBox, errorCaption);
      continue;
    }
    LineBuffer caps;
    if (!caps.allocate(firstDevCapsSize)) return choice;
    const LONG result = queryGrowing<LINEDEVCAPS>(
        caps, [&](LINEDEVCAPS* c) { return lineGetDevCaps(monitor.lineApp, device, version, 0, c); });
    // Here -1 is queryGrowing's own sign of failed growth, kept apart from the line interface's
    // error codes, which only cost the one device.
    if (result == -1) return choice;
    if (result != 0) {
      showError(capabilitiesFailedBox, errorCaption);
      continue;
    }
    if (caps.as<LINEDEVCAPS>()->dwMediaModes & LINEMEDIAMODE_INTERACTIVEVOICE) choice = static_cast<INT>(device);
  }
  return choice;
}

void shutdownLineApp() {
  // The test lets start call this after a failed initialisation that left no handle.
  if (monitor.lineApp) lineShutdown(monitor.lineApp);
  monitor.lineApp = 0;
}

// For a start that fails with the line already open. Unlike stop, it goes on to the shutdown even
// when the close fails, and clears both handles.
void closeAndShutdown() {
  if (lineClose(monitor.line) != 0) showError(closeFailedBox, closeErrorCaption);
  monitor.line = 0;
  if (lineShutdown(monitor.lineApp) != 0) showError(shutdownFailedBox, closeErrorCaption);
  monitor.lineApp = 0;
}

// Copies one party's number of the current call into number: the text at the field's offset,
// within the buffer, up to its terminator or 81 units. Empty when the query fails or the
// field is empty.
void captureNumber(bool called) {
  // Emptied first, so that a failure below cannot leave the previous call's number in place.
  monitor.number[0] = 0;
  LineBuffer info;
  if (!info.allocate(firstCallInfoSize)) return;
  if (queryGrowing<LINECALLINFO>(info, [](LINECALLINFO* i) { return lineGetCallInfo(monitor.callHandle, i); }) != 0)
    return;
  const LINECALLINFO* fields = info.as<LINECALLINFO>();
  const DWORD size = called ? fields->dwCalledIDSize : fields->dwCallerIDSize;
  const DWORD offset = called ? fields->dwCalledIDOffset : fields->dwCallerIDOffset;
  // The offset test also keeps the subtraction below from wrapping around.
  if (size == 0 || offset >= info.size()) return;
  // The field is cut to what lies inside the buffer, then turned from bytes into units: with 1328
  // bytes, offset 1300 and field size 40, 28 bytes or 14 units remain.
  const DWORD available = (info.size() - offset < size ? info.size() - offset : size) / sizeof(WCHAR);
  int n = 0;
  for (DWORD i = 0; i < available && n < LineMonitor::numberCapacity - 1; ++i) {
    WCHAR unit;
    // Copied bytewise because the offset need not be aligned for a WCHAR.
    std::memcpy(&unit, info.data() + offset + i * sizeof(WCHAR), sizeof unit);
    if (unit == 0) break;
    monitor.number[n++] = unit;
  }
  monitor.number[n] = 0;
}

bool titleHolds(const WCHAR* title, const WCHAR* pattern) {
  // An empty caption matches any title, so the first window enumerated is taken.
  if (!pattern[0]) return true;
  for (int start = 0; title[start]; ++start) {
    int i = 0;
    while (pattern[i] && title[start + i] == pattern[i]) ++i;
    if (!pattern[i]) return true;
  }
  return false;
}

BOOL matchCallWindow(HWND window, LPARAM) {
  WCHAR title[titleCapacity] = {};
  GetWindowTextW(window, title, titleCapacity);
  // TRUE continues the enumeration and FALSE stops it, so the first matching window wins.
  if (!titleHolds(title, monitor.captionPattern)) return TRUE;
  monitor.callWindowHandle = window;
  return FALSE;
}

// When no title matches, the handle found earlier stays.
void findCallWindow() { EnumWindows(matchCallWindow, 0); }

// SendMessage returns only after the main window has handled the command, so state that a handler
// reads must be set before this call.
void sendCommand(MonitorCommand command) { SendMessage(monitor.mainWindow, WM_COMMAND, command, 1); }

void onCallInfo(DWORD_PTR changed) {
  if (changed == LINECALLINFOSTATE_CALLERID) {
    monitor.callerIdSeen = true;
    captureNumber(false);
    findCallWindow();
  } else if (changed == LINECALLINFOSTATE_MEDIAMODE && !monitor.callerIdSeen) {
    captureNumber(true);
    sendCommand(OutgoingCall);
    findCallWindow();
  }
}

void onCallState(DWORD call, DWORD_PTR state) {
  switch (state) {
    case LINECALLSTATE_IDLE:
      // Only the handle is dropped; the number and the call window remain readable after the call.
      monitor.callHandle = 0;
      break;
    case LINECALLSTATE_OFFERING:
    case LINECALLSTATE_DIALING:
      // This handle serves captureNumber, answerCall and dropCall until the call goes idle.
      monitor.callHandle = call;
      break;
    case LINECALLSTATE_DISCONNECTED:
      // Cleared so that the next call is again judged by its own events.
      monitor.callerIdSeen = false;
      sendCommand(CallEnded);
      break;
    default:
      break;
  }
}

}  // namespace

LineMonitor::LineMonitor(HWND mainWindow, HINSTANCE instance, LPCWSTR caption) {
  // Discards all handles without closing them, so an open line has to be stopped before another
  // monitor is constructed.
  monitor = LineMonitorState{};
  monitor.mainWindow = mainWindow;
  monitor.instance = instance;
  copyCut(monitor.captionPattern, captionCapacity, caption);
}

// Each step needs the one before it, and each failure undoes what was opened so far, so a result
// of 0 leaves neither a line nor an application handle in the state.
int LineMonitor::start() {
  if (initLineApp() != 0) {
    showError(initFailedBox, errorCaption);
    shutdownLineApp();
    return 0;
  }
  monitor.mediaModes = LINEMEDIAMODE_INTERACTIVEVOICE;
  monitor.apiVersion = tapiVersion;
  monitor.deviceId = chooseVoiceLine();
  if (monitor.deviceId == -1) {
    shutdownLineApp();
    return 0;
  }
  if (lineOpen(monitor.lineApp, static_cast<DWORD>(monitor.deviceId), &monitor.line, monitor.apiVersion, 0,
               callbackInstance, LINECALLPRIVILEGE_MONITOR, monitor.mediaModes, nullptr) != 0) {
    showError(openFailedBox, errorCaption);
    monitor.line = 0;
    shutdownLineApp();
    return 0;
  }
  if (lineSetStatusMessages(monitor.line, allLineStates, 0) != 0) {
    showError(statusMessagesFailedBox, errorCaption);
    closeAndShutdown();
    return 0;
  }
  return 1;
}

int LineMonitor::stop() {
  // A failed close returns before the shutdown and keeps both handles, since the application
  // handle is still needed for the line.
  if (lineClose(monitor.line) != 0) {
    showError(closeFailedBox, closeErrorCaption);
    return 0;
  }
  monitor.line = 0;
  if (lineShutdown(monitor.lineApp) != 0) {
    showError(shutdownFailedBox, closeErrorCaption);
    return 0;
  }
  monitor.lineApp = 0;
  return 1;
}

int LineMonitor::answerCall() {
  lineAnswer(monitor.callHandle, nullptr, 0);
  return 0;
}

int LineMonitor::dropCall() {
  lineDrop(monitor.callHandle, nullptr, 0);
  return 0;
}

// Points into the monitor's own buffer: the next capture changes the text under anyone who kept
// the pointer, as callUiState.popupNumber does.
LPCWSTR LineMonitor::callerNumber() { return monitor.number; }

HWND LineMonitor::callWindow() { return monitor.callWindowHandle; }

INT LineMonitor::lineDevice() { return monitor.deviceId; }

void LineMonitor::onLineEvent(DWORD device, DWORD message, DWORD_PTR, DWORD_PTR param1, DWORD_PTR, DWORD_PTR) {
  switch (message) {
    case LINE_CALLINFO:
      onCallInfo(param1);
      break;
    case LINE_CALLSTATE:
      // For this message the device argument carries the call's handle.
      onCallState(device, param1);
      break;
    case LINE_APPNEWCALL:
      sendCommand(CallStarted);
      break;
    default:
      break;
  }
}
