#pragma once
// The About box: the product line, the maker's lines and a picture; closed by OK.

#include "device/types.h"

INT_PTR CALLBACK aboutDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
