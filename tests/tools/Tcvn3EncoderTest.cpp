/*
 * Checks the encoder from three sides: text it must turn into exact bytes, text it must refuse,
 * and a round trip through the decoder. Expected values are written as byte numbers, so the first
 * two tests do not depend on the decoder being right.
 */
#include "directory/Tcvn3Encoder.h"

#include <gtest/gtest.h>

#include <string>

#include "directory/Tcvn3Decoder.h"

namespace {

using namespace std::string_literals;

// Takes ints because a value such as 0xD4 does not fit a signed char and would be a narrowing
// error in a braced list.
std::string bytesOf(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s.push_back(static_cast<char>(v));
  return s;
}

TEST(Tcvn3Encoder, EncodesComposedDecomposedAndUpperCaseText) {
  struct Case {
    std::u16string text;
    std::string bytes;
  } cases[] = {
      {u"Nguyễn", bytesOf({'N', 'g', 'u', 'y', 0xD4, 'n'})},
      // e, circumflex, tilde as combining marks compose to ễ first.
      {u"Nguye\u0302\u0303n", bytesOf({'N', 'g', 'u', 'y', 0xD4, 'n'})},
      {u"Vi\u0303nh", bytesOf({'V', 0xDC, 'n', 'h'})},
      {u"\u0110\u00C0 N\u1EB4NG", bytesOf({0xA7, 0xB5, ' ', 'N', 0xBD, 'N', 'G'})},
      {u"Ă Â Ê Ô Ơ Ư Đ", bytesOf({0xA1, ' ', 0xA2, ' ', 0xA3, ' ', 0xA4, ' ', 0xA5, ' ', 0xA6, ' ', 0xA7})},
      {u"ă â ê ô ơ ư đ", bytesOf({0xA8, ' ', 0xA9, ' ', 0xAA, ' ', 0xAB, ' ', 0xAC, ' ', 0xAD, ' ', 0xAE})},
      {u"Ấ Ợ Ỵ Í", bytesOf({0xCA, ' ', 0xEE, ' ', 0xFE, ' ', 0xDD})},
      {u"12/4 Lê Lợi, Q.1", bytesOf({'1', '2', '/', '4', ' ', 'L', 0xAA, ' ', 'L', 0xEE, 'i', ',', ' ', 'Q', '.', '1'})},
      {u"", ""},
  };
  for (const Case& c : cases) {
    // The x already there must survive, which shows that encode appends to its output and does not
    // replace it.
    std::string out = "x";
    char32_t bad = 0;
    EXPECT_EQ(Tcvn3Encoder::encode(c.text, out, bad), 1);
    EXPECT_EQ(out, "x" + c.bytes);
  }
}

TEST(Tcvn3Encoder, RefusesWhatTheEncodingCannotHoldAndLeavesOutputAlone) {
  struct Case {
    // The text with a zero inside needs the s suffix: a plain literal would end at the zero,
    // leaving only the letter a, which encodes.
    std::u16string text;
    // A full code point: the surrogate pair of U+1F600 is reported as one character, a lone 0xD800
    // as itself.
    char32_t character;
  } cases[] = {
      {u"Zoë", U'ë'},        {u"Straße", U'ß'},  {u"北京", U'北'}, {u"a\tb", U'\t'},
      {u"a\u0000b"s, 0},      {u"\U0001F600", U'\U0001F600'},       {u"x\xD800y", 0xD800},
      {u"\uFFA0", 0xFFA0},   {u"Ḿ", U'Ḿ'},
  };
  for (const Case& c : cases) {
    std::string out = "kept";
    // No case expects this value, so even the expected 0 proves that encode has set it.
    char32_t bad = 0xFFFFFFFF;
    EXPECT_EQ(Tcvn3Encoder::encode(c.text, out, bad), 0);
    EXPECT_EQ(bad, c.character);
    EXPECT_EQ(out, "kept");
  }
}

TEST(Tcvn3Encoder, InvertsTheDecoderForEveryLetterByte) {
  // The counter is an int because a byte could never pass 0xFF and the loop would not end.
  for (int b = 0x20; b <= 0xFF; ++b) {
    WCHAR unit = Tcvn3Decoder::unitOf(static_cast<BYTE>(b));
    // Units from 0xFF00 up are left out of the round trip; the encoder refuses one of them,
    // U+FFA0, in the test above.
    if (b == 0x7F || unit >= 0xFF00) continue;
    EXPECT_EQ(Tcvn3Encoder::byteOf(unit), b) << "byte " << b;
  }
}

}  // namespace
