#pragma once
// The phone's call log, one line per call, with the directory entry of the selected line and
// a button that calls its number. Opened modally by the main window with its Return hotkey
// disarmed; Cancel arms it again.

#include "device/types.h"

INT_PTR CALLBACK callHistoryDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
