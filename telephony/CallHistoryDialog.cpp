/*
 * Fills the list from the call log and keeps the information field in step with the selected line.
 * No separate record of the entries is kept: the number is extracted again from the line's text
 * whenever it is described or called. The format of a history line is therefore part of this
 * dialog's contract, and changing it can break both the details and the call.
 */
#include "telephony/CallHistoryDialog.h"

#include <string>

#include "dialogbase/MainWindowHandle.h"
#include "device/winuser.h"
#include "resources/CallHistoryResources.h"
#include "resources/ResourceIds.h"
#include "settings/SecondaryDialog.h"
#include "telephony/CallHistory.h"
#include "telephony/Calls.h"
#include "telephony/LineMonitor.h"
#include "telephony/SubscriberText.h"

namespace {

using namespace CallHistoryControl;

constexpr WPARAM horizontalExtent = 1000;
constexpr INT_PTR closeRequestResult = WM_CLOSE;

std::u16string selectedLine(HWND dialog) {
  const LRESULT index = SendDlgItemMessage(dialog, historyList, LB_GETCURSEL, 0, 0);
  // LB_GETCURSEL answers a negative value when no line is selected; the empty text then gives
  // empty digits.
  if (index < 0) return {};
  const LRESULT length = SendDlgItemMessage(dialog, historyList, LB_GETTEXTLEN, index, 0);
  if (length <= 0) return {};
  // LB_GETTEXTLEN leaves out the terminator that LB_GETTEXT writes, hence one unit more.
  std::u16string text(static_cast<std::size_t>(length) + 1, u'\0');
  const LRESULT copied =
      SendDlgItemMessage(dialog, historyList, LB_GETTEXT, index, reinterpret_cast<LPARAM>(text.data()));
  // Drops the terminator again, and empties the text when the copy failed.
  text.resize(copied > 0 && copied <= length ? static_cast<std::size_t>(copied) : 0);
  return text;
}

void selectedNumber(HWND dialog, WCHAR (&digits)[LineMonitor::numberCapacity]) {
  // Takes the digits before the first '.', so "0912345678.(An)" gives "0912345678" and digits in
  // the name or time never mix in.
  extractCallNumber(selectedLine(dialog).c_str(), digits);
}

// The selected line's entry into the information field; whether its number identifies anyone.
bool showSelectedEntry(HWND dialog) {
  WCHAR digits[LineMonitor::numberCapacity] = {};
  selectedNumber(dialog, digits);
  WCHAR text[SubscriberTextCapacity] = {};
  const bool identifiable = describeNumber(digits, text);
  SetDlgItemText(dialog, infoEdit, text);
  return identifiable;
}

BOOL onInitDialog(HWND dialog) {
  initSecondaryDialog(dialog);
  SendDlgItemMessage(dialog, historyList, LB_SETHORIZONTALEXTENT, horizontalExtent, 0);
  if (fillCallHistory(GetDlgItem(dialog, historyList)) > 0) {
    // LB_SETCURSEL sends no LBN_SELCHANGE, so the first entry has to be shown explicitly.
    SendDlgItemMessage(dialog, historyList, LB_SETCURSEL, 0, 0);
    // When the first number identifies no one, initialisation ends here without bringing the
    // dialog to the foreground.
    if (!showSelectedEntry(dialog)) return FALSE;
  }
  SetForegroundWindow(dialog);
  return TRUE;
}

void callSelected(HWND dialog) {
  WCHAR digits[LineMonitor::numberCapacity] = {};
  selectedNumber(dialog, digits);
  // Asks for the phone's prompt before dialling; a number that placeCall refuses gets its message
  // box, and the dialog stays open either way.
  placeCall(digits, 1);
}

BOOL onCommand(HWND dialog, WORD command, WORD notification) {
  switch (command) {
    case historyList:
      if (notification != LBN_SELCHANGE) return FALSE;
      showSelectedEntry(dialog);
      return TRUE;
    case callButton:
      callSelected(dialog);
      return TRUE;
    case cancelButton:
      armReturnHotkey();
      EndDialog(dialog, cancelButton);
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace

INT_PTR CALLBACK callHistoryDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      return onInitDialog(dialog);
    case WM_COMMAND:
      return onCommand(dialog, LOWORD(wParam), HIWORD(wParam));
    case WM_CLOSE:
      EndDialog(dialog, closeRequestResult);
      return TRUE;
    case WM_SIZE:
      return relayoutSecondaryDialog(dialog, LayoutTemplate::callHistory);
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSTATIC:
      return themeColourAnswer(message, wParam);
    default:
      return FALSE;
  }
}
