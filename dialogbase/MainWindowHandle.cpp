/*
 * Both hotkey calls act on mainWindowHandle as it stands at the call, so it must be set first.
 */
#include "dialogbase/MainWindowHandle.h"

#include "device/winuser.h"

HWND mainWindowHandle = nullptr;
HINSTANCE programInstance = nullptr;

BOOL armReturnHotkey() { return RegisterHotKey(mainWindowHandle, ReturnHotkey, MOD_KEYUP, VK_RETURN); }

BOOL disarmReturnHotkey() { return UnregisterHotKey(mainWindowHandle, ReturnHotkey); }
