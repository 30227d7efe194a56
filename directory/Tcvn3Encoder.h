#pragma once
// UTF-16 text to the 8-bit Vietnamese bytes of the directory records: the inverse of the
// decoder's table. Text is brought to its composed form first, so decomposed input (a letter
// followed by combining marks) encodes like its precomposed twin.

#include <string>
#include <string_view>

class Tcvn3Encoder {
 public:
  // Appends the bytes of text to bytes and returns 1. A character that the encoding cannot
  // hold makes it return 0 with that character (a code point) in unencodable; bytes is then
  // left as it was.
  static int encode(std::u16string_view text, std::string& bytes, char32_t& unencodable);

  // text in its composed form (a letter and its combining marks as one character where
  // Unicode has one); text itself when it cannot be normalised.
  static std::u16string composed(std::u16string_view text);

  // The byte of one composed character, or 0 when the encoding has none.
  static unsigned char byteOf(char32_t c);
};
