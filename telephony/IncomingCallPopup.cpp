/*
 * Shows the current call's number and directory entry, and offers answering, dropping and closing.
 * Everything shown is taken from callUiState once, at WM_INITDIALOG, so the call flow must fill
 * that state before it runs the dialog. The buttons act on the line and end the dialog but leave
 * popupShown alone; openPopup clears it when it resumes and decides about the phone's window.
 */
#include "telephony/IncomingCallPopup.h"

#include "dialogbase/MainWindowHandle.h"
#include "device/winuser.h"
#include "directory/AreaCodeTable.h"
#include "directory/ReportedNumber.h"
#include "directory/SubscriberRecord.h"
#include "resources/CallPopupResources.h"
#include "resources/ProgramTexts.h"
#include "resources/TextFormat.h"
#include "resources/ResourceIds.h"
#include "settings/SecondaryDialog.h"
#include "telephony/CallUiState.h"
#include "telephony/LineMonitor.h"
#include "telephony/SubscriberText.h"

namespace {

using namespace CallPopupControl;

constexpr LPCWSTR popupTitle = u"Thông tin thuê bao %s";
constexpr LPCWSTR noDataForSubscriber = u"Không có dữ liệu cho thuê bao này ";
constexpr LPCWSTR missingData = u"Không có thông tin hoặc thiếu dữ liệu %s";
constexpr INT_PTR closeRequestResult = WM_CLOSE;

BOOL onInitDialog(HWND dialog) {
  initSecondaryDialog(dialog);
  SetForegroundWindow(dialog);
  // Recorded so that the call flow can end the popup from outside, on a key press or at the call's
  // end.
  callUiState.popupWindow = dialog;

  // Under today's plan a number of Vietnam is shown in today's form.
  const ReportedNumber* read = callUiState.popupReported;
  // An empty shown form, or no reading at all, falls back to the number as captured.
  const bool todaysForm = read && !read->shown.empty();
  WCHAR text[SubscriberTextCapacity] = {};
  formatInto(text, popupTitle, {todaysForm ? read->shown.c_str() : callUiState.popupNumber});
  SetDlgItemText(dialog, titleEdit, text);
  const SubscriberRecord* record = callUiState.popupRecord;
  const int row = callUiState.popupAreaIndex;
  const bool mobile = read && read->kind == NumberKind::mobile;
  // The order of the cases matters. A directory record wins; without one, a mobile is handled
  // before the area row is looked at, and a negative row is caught before the last case uses it as
  // a table index. A row of -1 thus gives the plain no-data text, and a valid row names its area.
  if (record)
    formatInto(text, ProgramText::subscriberFoundTight,
               {record->name, record->address, mobile ? placeOf(*read) : AreaCodeTable::name(row)});
  else if (mobile)
    composeUnidentifiedText(noDataForSubscriber, *read, text);
  else if (row < 0)
    formatInto(text, noDataForSubscriber, {});
  else
    formatInto(text, missingData, {AreaCodeTable::name(row)});
  SetDlgItemText(dialog, bodyEdit, text);
  return TRUE;
}

BOOL onCommand(HWND dialog, WORD command) {
  switch (command) {
    case answerCommand:
      // The line request goes out before the dialog ends, and its outcome does not keep the popup
      // open.
      LineMonitor::answerCall();
      EndDialog(dialog, answerCommand);
      return TRUE;
    case dropCommand:
      LineMonitor::dropCall();
      EndDialog(dialog, dropCommand);
      return TRUE;
    case closeButton:
      EndDialog(dialog, closeButton);
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace

INT_PTR CALLBACK incomingCallPopupProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      return onInitDialog(dialog);
    case WM_COMMAND:
      return onCommand(dialog, LOWORD(wParam));
    case WM_CLOSE:
      EndDialog(dialog, closeRequestResult);
      return TRUE;
    case WM_SIZE:
      return relayoutSecondaryDialog(dialog, LayoutTemplate::callPopup);
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSTATIC:
      return themeColourAnswer(message, wParam);
    default:
      return FALSE;
  }
}
