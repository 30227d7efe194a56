#pragma once
// A typed, logged or received number split into its area-code row, area code and local
// number.

#include "device/types.h"

// The row index (0 to 62) with areaCode and localNumber written, or -1 with neither written.
// A local number that does not fit in 32 bits identifies nobody: -1.
int parseNumber(LPCWSTR text, INT& areaCode, INT& localNumber);
// Whether text starts with a known area code and parseNumber gave -1 only because its local
// number does not fit in 32 bits.
bool localNumberTooLarge(LPCWSTR text);

// The decimal value of at most count units of text (count < 0: up to the terminator):
// leading white space, an optional sign, then digits up to the first other unit; 0 without
// digits. Out-of-range values saturate as the device's wcstol does.
INT decimalValue(LPCWSTR text, int count = -1);
