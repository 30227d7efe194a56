#include "directory/NumberParser.h"

#include <cstdint>
#include <string_view>

#include "directory/AreaCodeTable.h"

namespace {

bool isWhiteSpace(WCHAR c) { return c == u' ' || (c >= 0x09 && c <= 0x0D); }

int textLength(LPCWSTR text) {
  int n = 0;
  while (text[n] != 0) ++n;
  return n;
}

bool contains(LPCWSTR text, std::u16string_view part) {
  for (int p = 0; text[p] != 0; ++p) {
    std::size_t k = 0;
    while (k < part.size() && text[p + k] == part[k]) ++k;
    if (k == part.size()) return true;
  }
  return false;
}

}  // namespace

namespace {

// The decimal value, held beyond 32 bits only as far as telling that it does not fit.
std::int64_t wideDecimalValue(LPCWSTR text, int count) {
  if (text == nullptr) return 0;
  auto inText = [&](int p) { return (count < 0 || p < count) && text[p] != 0; };
  int p = 0;
  while (inText(p) && isWhiteSpace(text[p])) ++p;
  bool negative = false;
  if (inText(p) && (text[p] == u'+' || text[p] == u'-')) {
    negative = text[p] == u'-';
    ++p;
  }
  constexpr std::int64_t limit = std::int64_t{INT32_MAX} + 2;
  std::int64_t value = 0;
  for (; inText(p) && text[p] >= u'0' && text[p] <= u'9'; ++p) {
    if (value < limit) value = value * 10 + (text[p] - u'0');
  }
  if (value > limit) value = limit;
  return negative ? -value : value;
}

bool fits32Bits(std::int64_t value) { return value >= INT32_MIN && value <= INT32_MAX; }

}  // namespace

// Read as the device's wcstol in base 10: a value beyond 32 bits saturates at the largest
// or smallest 32-bit value rather than wrapping.
INT decimalValue(LPCWSTR text, int count) {
  std::int64_t value = wideDecimalValue(text, count);
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return static_cast<INT>(value);
}

namespace {

struct ParsedParts {
  int row = -1;
  std::int64_t local = 0;
};

ParsedParts parseParts(LPCWSTR text) {
  ParsedParts out;
  if (text == nullptr) return out;
  int length = textLength(text);
  int start = 0;
  if (contains(text, u"+84")) {
    start = 3;
  } else if (length > 0 && !(text[0] >= u'1' && text[0] <= u'9')) {
    start = 1;
  }
  LPCWSTR rest = text + start;
  int restLength = length - start;

  INT prefix[3];
  for (int k = 0; k < 3; ++k) prefix[k] = decimalValue(rest, k + 1 < restLength ? k + 1 : restLength);

  for (int row = 0; row < AreaCodeTable::rowCount; ++row) {
    INT code = AreaCodeTable::code(row);
    int prefixLength = 0;
    for (int k = 0; k < 3 && prefixLength == 0; ++k) {
      if (prefix[k] == code) prefixLength = k + 1;
    }
    if (prefixLength == 0) continue;
    if (prefixLength > restLength) prefixLength = restLength;
    out.row = row;
    out.local = wideDecimalValue(rest + prefixLength, -1);
    return out;
  }
  return out;
}

}  // namespace

int parseNumber(LPCWSTR text, INT& areaCode, INT& localNumber) {
  ParsedParts parts = parseParts(text);
  // Many overlong numbers saturating to one value would all name the subscriber stored
  // there; a local number that does not fit identifies nobody.
  if (parts.row < 0 || !fits32Bits(parts.local)) return -1;
  areaCode = AreaCodeTable::code(parts.row);
  localNumber = static_cast<INT>(parts.local);
  return parts.row;
}

bool localNumberTooLarge(LPCWSTR text) {
  ParsedParts parts = parseParts(text);
  return parts.row >= 0 && !fits32Bits(parts.local);
}
