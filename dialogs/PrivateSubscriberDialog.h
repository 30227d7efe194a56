#pragma once
// The private subscriber editor: adds and deletes entries of the private store, with the
// number of entries it holds.

#include "device/types.h"

INT_PTR CALLBACK privateSubscriberDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
