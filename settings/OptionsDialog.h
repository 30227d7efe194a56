#pragma once
// The options dialog: every setting, written back by OK only; the defaults button writes the
// registry at once.

#include "device/types.h"

INT_PTR CALLBACK optionsDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
