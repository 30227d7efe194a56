#pragma once
// The main window's lookup of the typed number (edit 1012) with the result in edit 1014.

#include "device/types.h"

// Reads at most 11 units of the number field; checkLength (the search button) first refuses
// a text of fewer than 6 units. Then the number's subscriber text, or why there is none.
void lookupTypedNumber(HWND mainWindow, bool checkLength);
