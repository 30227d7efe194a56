/*
 * Answers the About box's messages: the box is prepared and brought to the front at opening, laid
 * out again on each size change, and ended with IDOK or IDCANCEL.
 */
#include "dialogs/AboutDialog.h"

#include "device/winuser.h"
#include "resources/ResourceIds.h"
#include "settings/SecondaryDialog.h"

INT_PTR CALLBACK aboutDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      initSecondaryDialog(dialog);
      SetForegroundWindow(dialog);
      return TRUE;
    case WM_SIZE:
      return relayoutSecondaryDialog(dialog, LayoutTemplate::about);
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSTATIC:
      // The dialog manager takes this return value as the background brush, not as a handled flag.
      return themeColourAnswer(message, wParam);
    case WM_COMMAND:
      if (LOWORD(wParam) != IDOK) return FALSE;
      EndDialog(dialog, IDOK);
      return TRUE;
    case WM_CLOSE:
      EndDialog(dialog, IDCANCEL);
      return TRUE;
    default:
      return FALSE;
  }
}
