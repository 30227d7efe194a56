/*
 * Turns the line monitor's call events and the hotkey presses into the life of the popup, with
 * callUiState as the shared memory between them. openPopup fills that state and then blocks in a
 * modal dialog, whose message loop still delivers hotkeys and call events. onHotkey and
 * onCallEnded can therefore run while openPopup waits, and they end the dialog through its
 * recorded window. The flags they leave behind tell openPopup what remains to be done when it
 * resumes.
 */
#include "telephony/CallFlow.h"

#include "dialogbase/MainWindowHandle.h"
#include "device/winuser.h"
#include "directory/ReportedNumber.h"
#include "directory/SubscriberRecord.h"
#include "resources/ProgramTexts.h"
#include "resources/ResourceIds.h"
#include "resources/TextFormat.h"
#include "settings/Settings.h"
#include "settings/Theme.h"
#include "telephony/CallUiState.h"
#include "telephony/IncomingCallPopup.h"
#include "telephony/LineMonitor.h"
#include "telephony/SubscriberText.h"
#include "telephony/TypedNumberLookup.h"

namespace {

constexpr LPCWSTR noInformationFrom = u"Không có thông tin từ thuê bao %s";
constexpr INT_PTR endedByKey = 1;

// A press with no modifier bit of one of the keys the popup key may be.
bool isKeyPress(LPARAM param) {
  // The low word holds the modifiers and the high word the key, so a release, which carries
  // MOD_KEYUP in the low word, matches no case.
  switch (param) {
    case MAKELPARAM(0, VK_RETURN):
    case MAKELPARAM(0, VK_LEFT):
    case MAKELPARAM(0, VK_UP):
    case MAKELPARAM(0, VK_RIGHT):
    case MAKELPARAM(0, VK_DOWN):
      return true;
    default:
      return false;
  }
}

void showCallWindow(int command) {
  const HWND window = LineMonitor::callWindow();
  if (window) ShowWindow(window, command);
}

void closePopup() {
  if (callUiState.popupWindow) EndDialog(callUiState.popupWindow, endedByKey);
}

void openPopup() {
  // Set before the dialog blocks, so that a press arriving while the popup is up takes the closing
  // branch of onHotkey.
  callUiState.popupShown = 1;
  if (settings.HideDlg) showCallWindow(SW_HIDE);
  callUiState.popupNumber = LineMonitor::callerNumber();
  SetDlgItemText(mainWindowHandle, MainWindowControl::numberEdit, callUiState.popupNumber);

  const ReportedNumber read = readProgramNumber(callUiState.popupNumber);
  callUiState.popupAreaIndex = read.row;
  callUiState.popupReported = &read;
  WCHAR text[SubscriberTextCapacity] = {};
  SubscriberRecord record;
  // Stays null unless the lookup succeeds; the popup takes null to mean that there is no directory
  // entry.
  callUiState.popupRecord = nullptr;
  if (!read.identifiable()) {
    formatInto(text, noInformationFrom, {callUiState.popupNumber});
  } else {
    if (lookupSubscriber(read, record)) callUiState.popupRecord = &record;
    if (!callUiState.popupRecord && read.kind == NumberKind::mobile) {
      composeUnidentifiedText(formatText(noInformationFrom, {read.shown.c_str()}).c_str(), read, text);
    } else {
      composeSubscriberText(read, callUiState.popupRecord, text);
    }
  }
  SetDlgItemText(mainWindowHandle, MainWindowControl::infoEdit, text);

  // Blocks until the popup ends, which keeps the local reading and record alive for as long as the
  // popup can reach them.
  DialogBoxParam(programInstance, MAKEINTRESOURCE(LayoutTemplate::callPopup), nullptr, incomingCallPopupProc, 0);
  // The record and the reading live in this frame only.
  callUiState.popupRecord = nullptr;
  callUiState.popupReported = nullptr;
  // Closed by its own button, a close request or the call's end: the flag says the popup is
  // down, so that the next press opens it; the phone's window comes back as after the key.
  if (!callUiState.popupShown) return;
  callUiState.popupShown = 0;
  // After onCallEnded callIdle is 1 here, so the phone's window stays hidden.
  if (!callUiState.callIdle && !callUiState.restoreSuppressed && settings.HideDlg) showCallWindow(SW_SHOW);
}

}  // namespace

void onCallStarted() {
  callUiState.callIdle = 0;
  RegisterHotKey(mainWindowHandle, PopupHotkey, MOD_KEYUP, theme.callHotkeyKey);
}

void onCallEnded() {
  callUiState.callIdle = 1;
  callUiState.restoreSuppressed = 0;
  closePopup();
  showCallWindow(SW_HIDE);
  UnregisterHotKey(mainWindowHandle, PopupHotkey);
}

void onOutgoingCall() { callUiState.restoreSuppressed = 1; }

int onHotkey(LPARAM param) {
  if (!isKeyPress(param)) return 0;
  if (!callUiState.callIdle) {
    if (callUiState.popupShown) {
      // Cleared before the dialog ends, so that the waiting openPopup returns early and the
      // phone's window is restored here alone.
      callUiState.popupShown = 0;
      closePopup();
      if (!callUiState.restoreSuppressed && settings.HideDlg) showCallWindow(SW_SHOW);
    } else {
      openPopup();
    }
  }
  // openPopup returns only once the popup is gone, so a Return that opened it looks the number up
  // after that.
  if (param == MAKELPARAM(0, VK_RETURN)) lookupTypedNumber(mainWindowHandle, false);
  return 0;
}
