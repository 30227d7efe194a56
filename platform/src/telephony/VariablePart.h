#pragma once
// Fills a line structure: its fixed part, then its variable data behind it. The fields are
// collected first; the variable data is written only when all of it fits in the caller's
// dwTotalSize, else the size fields read 0 and only dwNeededSize tells how much is needed.
// Nothing is ever written past dwTotalSize.

#include <cstring>
#include <string_view>
#include <vector>

#include "device/types.h"

namespace platform::telephony {

class VariablePart {
 public:
  explicit VariablePart(DWORD fixedSize) : fixedSize(fixedSize), needed(fixedSize) {}

  // A UTF-16 text with its terminator; an empty text adds nothing.
  void addText(std::u16string_view text, DWORD& sizeField, DWORD& offsetField);
  void addBytes(std::vector<BYTE> bytes, DWORD& sizeField, DWORD& offsetField);

  // Writes fixed (a local copy of the structure whose size and offset fields were handed to
  // the add calls) into the caller's buffer of totalSize bytes, with the variable data when
  // it fits; sets the three size fields.
  template <typename Fixed>
  void writeTo(Fixed& fixed, void* buffer) {
    static_assert(sizeof(Fixed) >= 3 * sizeof(DWORD));
    const DWORD total = fixed.dwTotalSize;
    const bool fits = total >= needed;
    fixed.dwNeededSize = needed;
    fixed.dwUsedSize = fits ? needed : fixedSize;
    if (!fits) clearFields();
    std::memcpy(buffer, &fixed, sizeof(Fixed));
    if (fits) writeData(static_cast<BYTE*>(buffer));
  }

 private:
  struct Field {
    std::vector<BYTE> bytes;
    DWORD offset;
    DWORD* sizeField;
    DWORD* offsetField;
  };
  void clearFields();
  void writeData(BYTE* buffer) const;

  DWORD fixedSize;
  DWORD needed;
  std::vector<Field> fields;
};

}  // namespace platform::telephony
