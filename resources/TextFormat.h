#pragma once
// Fills the program's format texts: "%s" takes a text, "%d" a number, "%02d" a number of at
// least two digits with leading zeros, "%%" a percent sign. Anything else is copied as is.

#include <cstddef>
#include <initializer_list>
#include <string>

#include "device/types.h"

struct FormatArgument {
  FormatArgument(LPCWSTR text) : text(text) {}
  FormatArgument(int number) : number(number), isNumber(true) {}

  LPCWSTR text = nullptr;  // null is an empty text
  int number = 0;
  bool isNumber = false;
};

// The filled text; an argument of the wrong kind, or a missing one, fills nothing.
std::u16string formatText(LPCWSTR format, std::initializer_list<FormatArgument> arguments);

// Copies text into out (capacity units, terminator included), cut to fit without splitting
// a surrogate pair; always terminated. The units copied.
std::size_t copyTextCut(const std::u16string& text, WCHAR* out, std::size_t capacity);

// formatText into a fixed buffer, cut to fit.
template <std::size_t N>
std::size_t formatInto(WCHAR (&out)[N], LPCWSTR format, std::initializer_list<FormatArgument> arguments) {
  return copyTextCut(formatText(format, arguments), out, N);
}
