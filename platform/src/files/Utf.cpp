/*
 * Converts text between UTF-16 and UTF-8, putting U+FFFD where the input is malformed and carrying
 * on, so callers get no error to check. appendUtf8 does the encoding and keeps what the string
 * already holds; toUtf8 runs it on an empty string. toUtf16 decodes, checking a whole sequence
 * before accepting it.
 */
#include "platform/Utf.h"

#include <algorithm>

namespace platform {

void appendUtf8(std::string& out, std::u16string_view text) {
  // Encoded a stretch at a time into a buffer on the stack: at most three bytes a unit (a pair
  // of units gives four).
  constexpr std::size_t stretch = 256;
  // The last 4 bytes make room for a pair that starts on a stretch's final unit and takes i one
  // past end: 255 * 3 + 4 = 769 of 772.
  char buffer[3 * stretch + 4];
  std::size_t i = 0;
  while (i < text.size()) {
    char* p = buffer;
    std::size_t end = std::min(text.size(), i + stretch);
    for (; i < end; ++i) {
      char32_t c = text[i];
      if (c < 0x80) [[likely]] {
        *p++ = static_cast<char>(c);
        continue;
      }
      if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
        // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
        c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
        ++i;
      } else if (c >= 0xD800 && c <= 0xDFFF) {
        c = 0xFFFD;
      }
      if (c < 0x800) {
        *p++ = static_cast<char>(0xC0 | (c >> 6));
        *p++ = static_cast<char>(0x80 | (c & 0x3F));
      } else if (c < 0x10000) {
        *p++ = static_cast<char>(0xE0 | (c >> 12));
        *p++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        *p++ = static_cast<char>(0x80 | (c & 0x3F));
      } else {
        *p++ = static_cast<char>(0xF0 | (c >> 18));
        *p++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        *p++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        *p++ = static_cast<char>(0x80 | (c & 0x3F));
      }
    }
    out.append(buffer, static_cast<std::size_t>(p - buffer));
  }
}

std::string toUtf8(std::u16string_view text) {
  std::string out;
  appendUtf8(out, text);
  return out;
}

std::u16string toUtf16(std::string_view text) {
  std::u16string out;
  // One unit a byte is the most that can come out: four bytes give at most two.
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    unsigned char b = static_cast<unsigned char>(text[i]);
    char32_t c = 0xFFFD;
    std::size_t len = 1;
    if (b < 0x80) {
      c = b;
    } else if ((b & 0xE0) == 0xC0) {
      len = 2;
    } else if ((b & 0xF0) == 0xE0) {
      len = 3;
    } else if ((b & 0xF8) == 0xF0) {
      len = 4;
    }
    if (len > 1) {
      bool ok = i + len <= text.size();
      char32_t v = b & (0x7F >> len);
      for (std::size_t k = 1; ok && k < len; ++k) {
        unsigned char cb = static_cast<unsigned char>(text[i + k]);
        if ((cb & 0xC0) != 0x80) ok = false;
        v = (v << 6) | (cb & 0x3F);
      }
      // Smallest value by length, so that overlong forms fail: C0 80 decodes to 0, below 0x80.
      static constexpr char32_t minimum[] = {0, 0, 0x80, 0x800, 0x10000};
      if (ok && v >= minimum[len] && v <= 0x10FFFF && !(v >= 0xD800 && v <= 0xDFFF)) {
        c = v;
      } else {
        // Steps over the lead byte alone and looks at the rest again: E2 82 41 gives U+FFFD twice,
        // then 'A'.
        len = 1;
      }
    }
    if (c >= 0x10000) {
      c -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(c));
    }
    i += len;
  }
  return out;
}

}  // namespace platform
