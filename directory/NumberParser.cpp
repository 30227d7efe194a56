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

// Read as the device's wcstol in base 10: a value beyond 32 bits saturates at the largest
// or smallest 32-bit value rather than wrapping, so an overlong local number never turns
// into some other subscriber's number.
INT decimalValue(LPCWSTR text, int count) {
  if (text == nullptr) return 0;
  auto inText = [&](int p) { return (count < 0 || p < count) && text[p] != 0; };
  int p = 0;
  while (inText(p) && isWhiteSpace(text[p])) ++p;
  bool negative = false;
  if (inText(p) && (text[p] == u'+' || text[p] == u'-')) {
    negative = text[p] == u'-';
    ++p;
  }
  constexpr std::int64_t limit = std::int64_t{INT32_MAX} + 1;
  std::int64_t value = 0;
  for (; inText(p) && text[p] >= u'0' && text[p] <= u'9'; ++p) {
    if (value < limit) value = value * 10 + (text[p] - u'0');
  }
  if (value > limit) value = limit;
  if (negative) return static_cast<INT>(-value);
  return static_cast<INT>(value == limit ? INT32_MAX : value);
}

int parseNumber(LPCWSTR text, INT& areaCode, INT& localNumber) {
  if (text == nullptr) return -1;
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
    areaCode = code;
    localNumber = decimalValue(rest + prefixLength);
    return row;
  }
  return -1;
}
