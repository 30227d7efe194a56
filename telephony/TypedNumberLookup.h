#pragma once
// The main window's lookup of the typed number (edit 1012) with the result in edit 1014.

#include "device/types.h"

// The number field is read into this many units: 11 and the terminator; longer input is cut.
inline constexpr int typedNumberCapacity = 12;

// Reads at most 11 units of the number field; checkLength (the search button) first refuses
// a text of fewer than 6 units. Then the number's subscriber text, or why there is none.
void lookupTypedNumber(HWND mainWindow, bool checkLength);
