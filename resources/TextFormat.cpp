/*
 * Expands a small set of percent directives into a growing string and cuts finished text to a
 * fixed buffer. formatText walks the format once and takes its arguments in order; copyTextCut
 * does the cutting for formatInto.
 */
#include "resources/TextFormat.h"

namespace {

void appendNumber(std::u16string& out, int number, std::size_t minimumDigits) {
  const bool negative = number < 0;
  // Widened before the negation, because the smallest int has no positive counterpart in int: -5
  // becomes 0 - (2^64 - 5) = 5.
  unsigned long long magnitude = negative ? 0ull - static_cast<long long>(number) : static_cast<unsigned long long>(number);
  std::u16string digits;
  do {
    digits.insert(digits.begin(), static_cast<char16_t>(u'0' + magnitude % 10));
    magnitude /= 10;
  } while (magnitude);
  while (digits.size() < minimumDigits) digits.insert(digits.begin(), u'0');
  // The sign is not counted as a digit: -5 with two digits gives "-05".
  if (negative) out += u'-';
  out += digits;
}

bool isHighSurrogate(WCHAR unit) { return unit >= 0xD800 && unit < 0xDC00; }

}  // namespace

std::u16string formatText(LPCWSTR format, std::initializer_list<FormatArgument> arguments) {
  std::u16string out;
  if (!format) return out;
  auto next = arguments.begin();
  for (std::size_t i = 0; format[i]; ++i) {
    if (format[i] != u'%') {
      out += format[i];
      continue;
    }
    const WCHAR* directive = format + i + 1;
    if (directive[0] == u'%') {
      out += u'%';
      i += 1;
    } else if (directive[0] == u's' || directive[0] == u'd') {
      if (next != arguments.end()) {
        if (directive[0] == u's' && !next->isNumber && next->text) out += next->text;
        if (directive[0] == u'd' && next->isNumber) appendNumber(out, next->number, 1);
        // An argument of the wrong kind is used up too, so later directives keep their own
        // arguments.
        ++next;
      }
      i += 1;
    } else if (directive[0] == u'0' && directive[1] == u'2' && directive[2] == u'd') {
      if (next != arguments.end()) {
        if (next->isNumber) appendNumber(out, next->number, 2);
        ++next;
      }
      i += 3;
    } else {
      // Just the percent sign is copied; the loop then takes the next unit as plain text, so "%5"
      // comes out unchanged.
      out += u'%';
    }
  }
  return out;
}

std::size_t copyTextCut(const std::u16string& text, WCHAR* out, std::size_t capacity) {
  if (!out || capacity == 0) return 0;
  std::size_t count = text.size() < capacity ? text.size() : capacity - 1;
  // With capacity 5, a text of 6 units is cut to 4; if the fourth is a high surrogate, its partner
  // would be lost, so 3 are copied.
  if (count < text.size() && count > 0 && isHighSurrogate(text[count - 1])) --count;
  for (std::size_t i = 0; i < count; ++i) out[i] = text[i];
  out[count] = 0;
  return count;
}
