/*
 * Turns UTF-16 text into single bytes, all or nothing. The text is first composed, so that a
 * letter spelled with separate combining marks becomes one code point; each code point is then
 * looked up in a compile-time table, with a second try on its lower-case form. A byte of zero
 * means throughout that there is none.
 */
#include "directory/Tcvn3Encoder.h"

#include <array>
#include <cstdint>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf16.h>

namespace {

struct Pair {
  char16_t unit;
  unsigned char byte;
};

// Lower-case letters and the seven upper-case letters that have bytes of their own. An
// upper-case letter with a tone mark takes the byte of its lower-case twin, as decoded text
// holds it in lower case.
constexpr Pair kPairs[] = {
    {u'à', 0xB5}, {u'ả', 0xB6}, {u'ã', 0xB7}, {u'á', 0xB8}, {u'ạ', 0xB9},
    {u'ă', 0xA8}, {u'ằ', 0xBB}, {u'ẳ', 0xBC}, {u'ẵ', 0xBD}, {u'ắ', 0xBE}, {u'ặ', 0xC6},
    {u'â', 0xA9}, {u'ầ', 0xC7}, {u'ẩ', 0xC8}, {u'ẫ', 0xC9}, {u'ấ', 0xCA}, {u'ậ', 0xCB},
    {u'è', 0xCC}, {u'ẻ', 0xCE}, {u'ẽ', 0xCF}, {u'é', 0xD0}, {u'ẹ', 0xD1},
    {u'ê', 0xAA}, {u'ề', 0xD2}, {u'ể', 0xD3}, {u'ễ', 0xD4}, {u'ế', 0xD5}, {u'ệ', 0xD6},
    {u'ì', 0xD7}, {u'ỉ', 0xD8}, {u'ĩ', 0xDC}, {u'í', 0xDD}, {u'ị', 0xDE},
    {u'ò', 0xDF}, {u'ỏ', 0xE1}, {u'õ', 0xE2}, {u'ó', 0xE3}, {u'ọ', 0xE4},
    {u'ô', 0xAB}, {u'ồ', 0xE5}, {u'ổ', 0xE6}, {u'ỗ', 0xE7}, {u'ố', 0xE8}, {u'ộ', 0xE9},
    {u'ơ', 0xAC}, {u'ờ', 0xEA}, {u'ở', 0xEB}, {u'ỡ', 0xEC}, {u'ớ', 0xED}, {u'ợ', 0xEE},
    {u'ù', 0xEF}, {u'ủ', 0xF1}, {u'ũ', 0xF2}, {u'ú', 0xF3}, {u'ụ', 0xF4},
    {u'ư', 0xAD}, {u'ừ', 0xF5}, {u'ử', 0xF6}, {u'ữ', 0xF7}, {u'ứ', 0xF8}, {u'ự', 0xF9},
    {u'ỳ', 0xFA}, {u'ỷ', 0xFB}, {u'ỹ', 0xFC}, {u'ý', 0xFD}, {u'ỵ', 0xFE},
    {u'đ', 0xAE},
    {u'Ă', 0xA1}, {u'Â', 0xA2}, {u'Ê', 0xA3}, {u'Ô', 0xA4}, {u'Ơ', 0xA5}, {u'Ư', 0xA6},
    {u'Đ', 0xA7},
};

// One past the last code point the table covers. The listed letters lie below it; a pair at or
// above it would index outside the array and fail to compile.
constexpr char32_t kTableEnd = 0x1F00;

constexpr std::array<unsigned char, kTableEnd> buildTable() {
  std::array<unsigned char, kTableEnd> table{};
  // Printable ASCII stands for itself; control characters, tab and line breaks among them, keep
  // zero and so cannot be encoded.
  for (char32_t c = 0x20; c < 0x7F; ++c) table[c] = static_cast<unsigned char>(c);
  for (const Pair& p : kPairs) table[p.unit] = p.byte;
  return table;
}

constexpr std::array<unsigned char, kTableEnd> kTable = buildTable();

unsigned char directByte(char32_t c) { return c < kTableEnd ? kTable[c] : 0; }

}  // namespace

unsigned char Tcvn3Encoder::byteOf(char32_t c) {
  if (unsigned char b = directByte(c)) return b;
  // Á has no entry, so it is lowered to á and gives 0xB8. A lower form in ASCII is refused: the
  // Kelvin sign U+212A lowers to k and would otherwise pass as that letter.
  char32_t lower = static_cast<char32_t>(u_tolower(static_cast<UChar32>(c)));
  // Only a toned upper-case letter falls back to its twin; the seven letters with bytes of
  // their own were found above.
  if (lower == c || lower < 0x80) return 0;
  return directByte(lower);
}

std::u16string Tcvn3Encoder::composed(std::u16string_view text) {
  std::u16string out(text);
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
  // On an ICU error the text is returned uncomposed.
  if (U_FAILURE(status)) return out;
  // Aliases text without copying it, so text must stay alive while source is used.
  icu::UnicodeString source(false, reinterpret_cast<const UChar*>(text.data()), static_cast<int32_t>(text.size()));
  if (nfc->isNormalized(source, status) || U_FAILURE(status)) return out;
  status = U_ZERO_ERROR;
  icu::UnicodeString normalized = nfc->normalize(source, status);
  if (U_FAILURE(status)) return out;
  out.assign(reinterpret_cast<const char16_t*>(normalized.getBuffer()), static_cast<std::size_t>(normalized.length()));
  return out;
}

int Tcvn3Encoder::encode(std::u16string_view text, std::string& bytes, char32_t& unencodable) {
  std::u16string units = composed(text);
  std::size_t start = bytes.size();
  for (std::size_t i = 0; i < units.size();) {
    UChar32 c = 0;
    // An unpaired surrogate comes out as itself, finds no byte and is reported.
    U16_NEXT(units.data(), i, units.size(), c);
    unsigned char b = byteOf(static_cast<char32_t>(c));
    if (b == 0) {
      // Takes back what this call appended; what bytes held before it stays.
      bytes.resize(start);
      unencodable = static_cast<char32_t>(c);
      return 0;
    }
    bytes.push_back(static_cast<char>(b));
  }
  return 1;
}
