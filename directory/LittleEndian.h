/*
 * Converts between a DWORD and four bytes stored lowest byte first, whatever the machine's own
 * order.
 */
#pragma once
// The byte order of every data file.

#include <bit>
#include <cstring>

#include "device/types.h"

inline DWORD readLittleEndian(const BYTE* b) {
  // memcpy accepts a pointer of any alignment; a cast to DWORD* would not.
  if constexpr (std::endian::native == std::endian::little) {
    DWORD v;
    std::memcpy(&v, b, sizeof v);
    return v;
  }
  return static_cast<DWORD>(b[0]) | (static_cast<DWORD>(b[1]) << 8) | (static_cast<DWORD>(b[2]) << 16) |
         (static_cast<DWORD>(b[3]) << 24);
}

inline void writeLittleEndian(BYTE* out, DWORD v) {
  for (int k = 0; k < 4; ++k) out[k] = static_cast<BYTE>(v >> (8 * k));
}
