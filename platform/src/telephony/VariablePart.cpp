/*
 * Collects the variable fields of a line structure and gives each its offset behind the fixed
 * part. The add calls only fill in sizes and offsets; writeTo later copies the bytes or, when they
 * do not fit, clears those fields.
 */
#include "telephony/VariablePart.h"

#include <utility>

namespace platform::telephony {

void VariablePart::addText(std::u16string_view text, DWORD& sizeField, DWORD& offsetField) {
  if (text.empty()) {
    sizeField = 0;
    offsetField = 0;
    return;
  }
  std::vector<BYTE> bytes((text.size() + 1) * sizeof(char16_t), 0);
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Low byte first, with two zero bytes left at the end: "Hi" takes 6 bytes.
    bytes[2 * i] = static_cast<BYTE>(text[i] & 0xFF);
    bytes[2 * i + 1] = static_cast<BYTE>(text[i] >> 8);
  }
  addBytes(std::move(bytes), sizeField, offsetField);
}

void VariablePart::addBytes(std::vector<BYTE> bytes, DWORD& sizeField, DWORD& offsetField) {
  sizeField = static_cast<DWORD>(bytes.size());
  offsetField = bytes.empty() ? 0 : needed;
  // Every field starts on a 4-byte boundary, as the device lays them out.
  const DWORD size = static_cast<DWORD>(bytes.size());
  // The field addresses are kept for clearFields, so the structure must not move before writeTo.
  fields.push_back({std::move(bytes), offsetField, &sizeField, &offsetField});
  // Rounds up to a multiple of 4: 6 bytes advance the offset by 8, while the size field still says
  // 6.
  needed += (size + 3u) & ~3u;
}

void VariablePart::clearFields() {
  for (Field& f : fields) {
    *f.sizeField = 0;
    *f.offsetField = 0;
  }
}

void VariablePart::writeData(BYTE* buffer) const {
  for (const Field& f : fields) {
    if (!f.bytes.empty()) std::memcpy(buffer + f.offset, f.bytes.data(), f.bytes.size());
  }
}

}  // namespace platform::telephony
