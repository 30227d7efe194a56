#pragma once
// Text compared without its marks: every letter as its upper-case base letter, tone marks and
// the other marks of Vietnamese letters taken off, đ and Đ as D. Combining marks drop out.

#include "device/types.h"

// The folded form of one unit, or 0 for a combining mark.
WCHAR foldedUnit(WCHAR unit);
// Folds count units in place, dropping combining marks; returns the units left.
int foldUnits(WCHAR* units, int count);
