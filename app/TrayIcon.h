#pragma once
// The main window's tray icon.

#include "device/types.h"

inline constexpr UINT trayIconId = 5000;
inline constexpr UINT trayCallbackMessage = 3025;

// Adds (NIM_ADD) or removes (NIM_DELETE) the icon iconId of window, showing icon resource
// iconResource (loaded at every call), with the callback message and no tip. Shell_NotifyIcon's
// result.
BOOL setTrayIcon(HWND window, DWORD operation, UINT iconId, WORD iconResource);
