#pragma once
// The fixed table of provinces and their area codes. The row index identifies a province
// everywhere: parsing returns it and every result is shown with its row's name.

#include "device/types.h"

class AreaCodeTable {
 public:
  static constexpr int rowCount = 63;

  // Row i, 0 <= i < rowCount. Out of range: code 0 and an empty name.
  static INT code(int row);
  static LPCWSTR name(int row);

  // The first row holding areaCode, or -1.
  static int rowOf(INT areaCode);
};
