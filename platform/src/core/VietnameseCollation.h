#pragma once
// Ordering of list lines as the device sorts them: Vietnamese collation, ignoring case.

#include <string_view>

namespace platform::core {

// Negative, zero or positive as a sorts before, with or after b.
int compareLines(std::u16string_view a, std::u16string_view b);
// Case-insensitive equality and prefix test, as the lists' searches use.
bool equalNoCase(std::u16string_view a, std::u16string_view b);
bool startsWithNoCase(std::u16string_view text, std::u16string_view prefix);
void resetCollation();

}  // namespace platform::core
