#pragma once
// The main window's handle, set by its initialisation: the line monitor sends its commands to
// it and dialogs arm the Return hotkey on it again. The program's module, stored by the entry
// point before anything reads it. And the main window's two hotkeys.

#include "device/types.h"

inline constexpr int PopupHotkey = 0;
inline constexpr int ReturnHotkey = 1;

extern HWND mainWindowHandle;
extern HINSTANCE programInstance;

// RegisterHotKey of ReturnHotkey (Return with the key-up modifier) on the main window.
BOOL armReturnHotkey();
// UnregisterHotKey of ReturnHotkey on the main window.
BOOL disarmReturnHotkey();
