/*
 * Turns each byte into one UTF-16 unit through a 256-entry table built at compile time from a list
 * of letter pairs. Both public functions only read that table, so they need no set-up and keep no
 * state. Bytes outside the list still get a unit, so decoding cannot fail.
 */
#include "directory/Tcvn3Decoder.h"

#include <array>

namespace {

struct Tcvn3Pair {
  BYTE byte;
  WCHAR unit;
};

// Lower-case letters, then the upper-case ones in the same order of letters. Toned upper
// case shares its byte with the lower-case twin, so only the first pair of a byte counts.
constexpr Tcvn3Pair pairs[] = {
    {0xB8, u'á'}, {0xB5, u'à'}, {0xB6, u'ả'}, {0xB7, u'ã'}, {0xB9, u'ạ'}, {0xA8, u'ă'},
    {0xBE, u'ắ'}, {0xBB, u'ằ'}, {0xBC, u'ẳ'}, {0xBD, u'ẵ'}, {0xC6, u'ặ'}, {0xA9, u'â'},
    {0xCA, u'ấ'}, {0xC7, u'ầ'}, {0xC8, u'ẩ'}, {0xC9, u'ẫ'}, {0xCB, u'ậ'}, {0xD0, u'é'},
    {0xCC, u'è'}, {0xCE, u'ẻ'}, {0xCF, u'ẽ'}, {0xD1, u'ẹ'}, {0xAA, u'ê'}, {0xD5, u'ế'},
    {0xD2, u'ề'}, {0xD3, u'ể'}, {0xD4, u'ễ'}, {0xD6, u'ệ'}, {0xDD, u'í'}, {0xD7, u'ì'},
    {0xD8, u'ỉ'}, {0xDC, u'ĩ'}, {0xDE, u'ị'}, {0xE3, u'ó'}, {0xDF, u'ò'}, {0xE1, u'ỏ'},
    {0xE2, u'õ'}, {0xE4, u'ọ'}, {0xAB, u'ô'}, {0xE8, u'ố'}, {0xE5, u'ồ'}, {0xE6, u'ổ'},
    {0xE7, u'ỗ'}, {0xE9, u'ộ'}, {0xAC, u'ơ'}, {0xED, u'ớ'}, {0xEA, u'ờ'}, {0xEB, u'ở'},
    {0xEC, u'ỡ'}, {0xEE, u'ợ'}, {0xF3, u'ú'}, {0xEF, u'ù'}, {0xF1, u'ủ'}, {0xF2, u'ũ'},
    {0xF4, u'ụ'}, {0xAD, u'ư'}, {0xF8, u'ứ'}, {0xF5, u'ừ'}, {0xF6, u'ử'}, {0xF7, u'ữ'},
    {0xF9, u'ự'}, {0xFD, u'ý'}, {0xFA, u'ỳ'}, {0xFB, u'ỷ'}, {0xFC, u'ỹ'}, {0xFE, u'ỵ'},
    {0xAE, u'đ'},
    {0xB8, u'Á'}, {0xB5, u'À'}, {0xB6, u'Ả'}, {0xB7, u'Ã'}, {0xB9, u'Ạ'}, {0xA1, u'Ă'},
    {0xA1, u'Ắ'}, {0xA1, u'Ằ'}, {0xA1, u'Ẳ'}, {0xA1, u'Ẵ'}, {0xA1, u'Ặ'}, {0xA2, u'Â'},
    {0xA2, u'Ấ'}, {0xA2, u'Ầ'}, {0xA2, u'Ẩ'}, {0xA2, u'Ẫ'}, {0xA2, u'Ậ'}, {0xD0, u'É'},
    {0xCC, u'È'}, {0xCE, u'Ẻ'}, {0xCF, u'Ẽ'}, {0xD1, u'Ẹ'}, {0xA3, u'Ê'}, {0xA3, u'Ế'},
    {0xA3, u'Ề'}, {0xA3, u'Ể'}, {0xA3, u'Ễ'}, {0xA3, u'Ệ'}, {0xDD, u'Í'}, {0xD7, u'Ì'},
    {0xD8, u'Ỉ'}, {0xDC, u'Ĩ'}, {0xDE, u'Ị'}, {0xE3, u'Ó'}, {0xDF, u'Ò'}, {0xE1, u'Ỏ'},
    {0xE2, u'Õ'}, {0xE4, u'Ọ'}, {0xA4, u'Ô'}, {0xA4, u'Ố'}, {0xA4, u'Ồ'}, {0xA4, u'Ổ'},
    {0xA4, u'Ỗ'}, {0xA4, u'Ộ'}, {0xA5, u'Ơ'}, {0xA5, u'Ớ'}, {0xA5, u'Ờ'}, {0xA5, u'Ở'},
    {0xA5, u'Ỡ'}, {0xA5, u'Ợ'}, {0xF3, u'Ú'}, {0xEF, u'Ù'}, {0xF1, u'Ủ'}, {0xF2, u'Ũ'},
    {0xF4, u'Ụ'}, {0xA6, u'Ư'}, {0xA6, u'Ứ'}, {0xA6, u'Ừ'}, {0xA6, u'Ử'}, {0xA6, u'Ữ'},
    {0xA6, u'Ự'}, {0xFD, u'Ý'}, {0xFA, u'Ỳ'}, {0xFB, u'Ỷ'}, {0xFC, u'Ỹ'}, {0xFE, u'Ỵ'},
    {0xA7, u'Đ'},
};
// A pair lost or added by an edit stops the build here.
static_assert(sizeof pairs / sizeof pairs[0] == 134);

// The first pair of a byte wins: 0xB8 is listed for á and later for Á, and gives á; 0xA1 gives Ă,
// and the toned forms after it are passed over. Reordering the pairs can change decoded text.
constexpr std::array<WCHAR, 256> buildMap() {
  std::array<WCHAR, 256> map{};
  std::array<bool, 256> taken{};
  for (const Tcvn3Pair& p : pairs) {
    if (taken[p.byte]) continue;
    taken[p.byte] = true;
    map[p.byte] = p.unit;
  }
  for (int b = 0; b < 256; ++b) {
    // Unlisted bytes below 0x80 stand for themselves; the others become 0xFF00 plus the byte, so
    // 0x80 gives 0xFF80, a unit no listed letter uses.
    if (!taken[b]) map[b] = static_cast<WCHAR>(b < 0x80 ? b : 0xFF00 + b);
  }
  return map;
}

constexpr std::array<WCHAR, 256> unitMap = buildMap();

}  // namespace

WCHAR Tcvn3Decoder::unitOf(BYTE byte) { return unitMap[byte]; }

// A zero byte becomes a zero unit and does not end the loop; units needs room for count units.
void Tcvn3Decoder::decode(const BYTE* bytes, int count, WCHAR* units) {
  for (int k = 0; k < count; ++k) units[k] = unitMap[bytes[k]];
}
