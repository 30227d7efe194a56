#pragma once
// The main window: the program's main loop as a modal dialog, mostly hidden behind its tray
// icon, with the typed-number lookup, the Call button, the call events of the line monitor and
// the way to the secondary dialogs.

#include "device/types.h"

// Commands the main window receives from elsewhere than its controls.
inline constexpr WORD showFromSecondStartCommand = 99;

struct MainWindowState {
  HWND menuBar;      // null while hidden, or when the shell could not make it
  DWORD hiddenToTray;  // 1 while hidden to the tray
};

extern MainWindowState mainWindowState;

INT_PTR CALLBACK mainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
