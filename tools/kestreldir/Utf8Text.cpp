/*
 * Checks lead and continuation bytes first, then compares the text with its round trip through
 * UTF-16.
 */
#include "Utf8Text.h"

#include "platform/Utf.h"

bool validUtf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    // 0xC3 gives 2, as 0xC3 >> 5 is 6; a stray 0x80 gives 0.
    std::size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    if (n == 0 || i + n > text.size()) return false;
    for (std::size_t k = 1; k < n; ++k) {
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
    }
    i += n;
  }
  // Overlong forms and surrogates do not survive the round trip.
  return platform::toUtf8(platform::toUtf16(text)) == text;
}
