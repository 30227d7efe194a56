#pragma once
// The area-code directory: every province with its area code, data state and subscriber total.

#include "device/types.h"

INT_PTR CALLBACK areaCodeDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
