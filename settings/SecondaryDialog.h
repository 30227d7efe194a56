#pragma once
// What every dialog but the main window does alike: the shell's full-screen start with the
// title-bar OK, its layout on the screen's turn and the theme's colours.

#include "device/types.h"

// SHInitDialog with the title-bar OK, full screen, the input panel down and an empty menu bar.
void initSecondaryDialog(HWND dialog);
// WM_SIZE: the portrait or landscape template of the pair of portraitId, as the screen stands.
// The message's answer, FALSE.
INT_PTR relayoutSecondaryDialog(HWND dialog, WORD portraitId);
// WM_CTLCOLORBTN, WM_CTLCOLORDLG and WM_CTLCOLORSTATIC: the theme's brush, as the message's
// answer; wParam is the device context.
INT_PTR themeColourAnswer(UINT message, WPARAM wParam);
// Runs the program's dialog portraitId modally over owner.
INT_PTR runProgramDialog(WORD portraitId, HWND owner, INT_PTR (*procedure)(HWND, UINT, WPARAM, LPARAM));
