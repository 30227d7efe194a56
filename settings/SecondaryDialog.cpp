/*
 * Holds the steps shared by the secondary dialogs: start-up in the shell's style, layout by screen
 * orientation, theme colours and modal running. Their procedures forward the matching messages
 * here, with initSecondaryDialog called from WM_INITDIALOG.
 */
#include "settings/SecondaryDialog.h"

#include "dialogbase/LayoutTemplates.h"
#include "device/aygshell.h"
#include "device/winuser.h"
#include "platform/Resources.h"
#include "settings/Theme.h"

void initSecondaryDialog(HWND dialog) {
  SHINITDLGINFO info{SHIDIM_FLAGS, dialog, SHIDIF_DONEBUTTON | SHIDIF_SIZEDLGFULLSCREEN | SHIDIF_SIPDOWN | SHIDIF_EMPTYMENU};
  SHInitDialog(&info);
}

INT_PTR relayoutSecondaryDialog(HWND dialog, WORD portraitId) {
  layoutForScreen(platform::mainModule(), dialog, portraitId);
  return FALSE;
}

// The WM_CTLCOLOR messages are an exception among dialog messages: the procedure returns the brush
// itself instead of TRUE or FALSE.
INT_PTR themeColourAnswer(UINT message, WPARAM wParam) {
  return reinterpret_cast<INT_PTR>(themeCtlColor(message, reinterpret_cast<HDC>(wParam)));
}

// The result is the value the procedure passed to EndDialog.
INT_PTR runProgramDialog(WORD portraitId, HWND owner, INT_PTR (*procedure)(HWND, UINT, WPARAM, LPARAM)) {
  return DialogBoxParam(platform::mainModule(), MAKEINTRESOURCE(portraitId), owner, procedure, 0);
}
