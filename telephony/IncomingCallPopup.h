#pragma once
// The popup with the other party's directory entry, run modally with no owner by the popup
// key's opening press. It shows what the call state's number, row and record say.

#include "device/types.h"

INT_PTR CALLBACK incomingCallPopupProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
