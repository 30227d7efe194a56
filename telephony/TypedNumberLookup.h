#pragma once
// The main window's lookup of the typed number (edit 1012) with the result in edit 1014.

#include "device/types.h"

// The number field is read into this many units: 11 and the terminator; longer input is cut.
inline constexpr int typedNumberCapacity = 12;
// Under today's numbering plan, which takes "+84 24 3825 1234" and URIs, as many as a line
// reports.
inline constexpr int todaysTypedNumberCapacity = 82;

// Reads at most 11 units of the number field (81 under today's plan); checkLength (the search
// button) first refuses a text of fewer than 6 units. Then the number's subscriber text, or
// why there is none.
void lookupTypedNumber(HWND mainWindow, bool checkLength);
// The number field as the plan the program is set to reads it: at most 11 units, or 81 under
// today's plan. The units read.
UINT readTypedNumber(HWND mainWindow, WCHAR (&typed)[todaysTypedNumberCapacity]);
