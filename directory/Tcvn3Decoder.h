#pragma once
// 8-bit Vietnamese (TCVN3) bytes to UTF-16 units, one unit per byte.

#include "device/types.h"

class Tcvn3Decoder {
 public:
  // Writes count units for count bytes; no terminator.
  static void decode(const BYTE* bytes, int count, WCHAR* units);
  static WCHAR unitOf(BYTE byte);
};
