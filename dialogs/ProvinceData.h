#pragma once
// What the dialogs tell of a province's directory without reading a record: whether both of
// its data files open, and how many entries its index file holds by its size.

#include "device/types.h"

// 1 when the index and the record file of areaCode both open in folder, else 0.
int provinceDataPresent(LPCWSTR folder, INT areaCode);
// The index file's size in 12-byte entries, rounded down; 0 when it does not open.
INT provinceIndexEntries(LPCWSTR folder, INT areaCode);
