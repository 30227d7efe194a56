#pragma once
// How every dialog but the main window sets itself up: full screen through the shell, with
// the done button, the input panel lowered and an empty menu bar.

#include "device/types.h"

inline constexpr DWORD secondaryDialogShellFlags = 0x2D;

BOOL initSecondaryDialog(HWND dialog);
