#include "ContactNumber.h"

#include "directory/NumberParser.h"

namespace {

constexpr INT kSmallestNumber = 99999;
constexpr std::size_t kShortestLocal = 6;

}  // namespace

int storableNumber(std::u16string_view text, INT& areaCode, INT& localNumber, std::string& why) {
  std::u16string digits;
  for (char16_t c : text) {
    if ((c >= u'0' && c <= u'9') || (c == u'+' && digits.empty())) digits.push_back(c);
  }
  if (digits.empty()) {
    why = "no digits";
    return 0;
  }
  if (localNumberTooLarge(digits.c_str())) {
    why = "the local number does not fit in 32 bits";
    return 0;
  }
  INT code = 0, local = 0;
  if (parseNumber(digits.c_str(), code, local) < 0) {
    why = "no known area code";
    return 0;
  }
  std::string codeText = std::to_string(code);
  long localDigits = static_cast<long>(digits.size()) - (digits[0] == u'+' ? 3 : 1) - static_cast<long>(codeText.size());
  if (localDigits < static_cast<long>(kShortestLocal) || local < kSmallestNumber) {
    why = "the local number is shorter than 6 digits or below 99999";
    return 0;
  }
  areaCode = code;
  localNumber = local;
  return 1;
}

std::string fullNumberText(INT areaCode, INT localNumber) {
  return "0" + std::to_string(areaCode) + std::to_string(localNumber);
}
