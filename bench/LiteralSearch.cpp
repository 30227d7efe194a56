/*
 * Counts the directory entries whose name or address contains a keyword, ignoring case. Each
 * 12-byte index entry leads to a record whose bytes are deciphered, turned into UTF-16 units,
 * split into two fields and compared. Nothing is carried from one entry to the next but the count;
 * the decoding table is built once, before the first pass.
 */
#include "LiteralSearch.h"

#include <cstring>

#include "directory/FieldSplitter.h"
#include "directory/Tcvn3Decoder.h"
#include "directory/UpperCase.h"

namespace {

constexpr int kTextUnits = 200;

struct Pair {
  BYTE byte;
  WCHAR unit;
};

// The decoder's pairs in a list that is scanned for every byte.
struct PairList {
  Pair pairs[128];
  int count = 0;
  PairList() {
    for (int b = 0x80; b <= 0xFF; ++b) {
      WCHAR u = Tcvn3Decoder::unitOf(static_cast<BYTE>(b));
      // Bytes the decoder maps to 0xFF00 or above are left out; decodeByte() produces 0xFF00 + b
      // for them itself.
      if (u < 0xFF00) pairs[count++] = {static_cast<BYTE>(b), u};
    }
  }
};

const PairList kPairs;

void decipher(BYTE* buffer, int length, const char* key, int keyLength) {
  char prepared[64] = {};
  std::strncpy(prepared, key, sizeof prepared - 1);
  int n = static_cast<int>(std::strlen(prepared));
  // A repeated key character becomes a space from its second occurrence on: "abca" is used as "abc
  // ".
  for (int p = 0; p + 1 < n; ++p)
    for (int q = p + 1; q < n; ++q)
      if (prepared[q] == prepared[p]) prepared[q] = ' ';
  BYTE s[256], k[256] = {};
  for (int x = 0; x < 256; ++x) s[x] = static_cast<BYTE>(x);
  // keyLength counts the terminator, so 5 takes four characters. The rest of k stays zero; the key
  // is not repeated as in standard RC4.
  for (int x = 0; x + 1 < keyLength && x < 256; ++x) k[x] = static_cast<BYTE>(prepared[x]);
  for (int x = 0, j = 0; x < 256; ++x) {
    j = (j + s[x] + k[x]) & 0xFF;
    BYTE t = s[x];
    s[x] = s[j];
    s[j] = t;
  }
  for (int b = 0, i = 0, j = 0; b < length; ++b) {
    i = (i + 1) & 0xFF;
    j = (j + s[i]) & 0xFF;
    BYTE t = s[i];
    s[i] = s[j];
    s[j] = t;
    buffer[b] ^= s[(s[i] + s[j]) & 0xFF];
  }
}

WCHAR decodeByte(BYTE b) {
  for (int p = 0; p < kPairs.count; ++p)
    if (kPairs.pairs[p].byte == b) return kPairs.pairs[p].unit;
  return b < 0x80 ? b : static_cast<WCHAR>(0xFF00 + b);
}

int length(const WCHAR* text) {
  int n = 0;
  while (n < kTextUnits - 1 && text[n] != 0) ++n;
  return n;
}

bool contains(const WCHAR* text, const WCHAR* pattern) {
  WCHAR t[kTextUnits] = {}, p[kTextUnits] = {};
  int tn = length(text), pn = length(pattern);
  for (int i = 0; i < tn; ++i) t[i] = upperCaseUnit(text[i]);
  for (int i = 0; i < pn; ++i) p[i] = upperCaseUnit(pattern[i]);
  // An empty pattern matches at once, even in an empty text; one longer than the text never enters
  // the loop.
  for (int at = 0; at + pn <= tn; ++at) {
    int m = 0;
    while (m < pn && t[at + m] == p[m]) ++m;
    if (m == pn) return true;
  }
  return false;
}

bool readInt(FILE* f, DWORD& v) {
  BYTE b[4];
  if (std::fread(b, 1, 4, f) != 4) return false;
  // Little-endian: the bytes 2C 01 00 00 give 300.
  v = b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<DWORD>(b[3]) << 24);
  return true;
}

}  // namespace

int literalSearchPass(FILE* index, FILE* records, const char* key, int keyLength, LPCWSTR keyword) {
  std::fseek(index, 0, SEEK_END);
  // Whole entries only: an index of 30 bytes counts as 2.
  long n = std::ftell(index) / 12;
  int matches = 0;
  for (long i = 0; i < n; ++i) {
    DWORD number, offset, size;
    std::fseek(index, i * 12, SEEK_SET);
    // The limit of 199 leaves at least one zero after the record in bytes.
    if (!readInt(index, number) || !readInt(index, offset) || !readInt(index, size) || size > 199) continue;
    BYTE bytes[200] = {};
    std::fseek(records, static_cast<long>(offset), SEEK_SET);
    if (std::fread(bytes, 1, size, records) != size) continue;
    decipher(bytes, static_cast<int>(size), key, keyLength);
    WCHAR units[400] = {};
    for (DWORD b = 0; b < size; ++b) units[b] = decodeByte(bytes[b]);
    WCHAR name[kTextUnits] = {}, address[kTextUnits] = {};
    int nameLength = 0, addressLength = 0;
    splitFields(units, static_cast<int>(size), directorySeparator, name, nameLength, address, addressLength);
    if (contains(name, keyword) || contains(address, keyword)) ++matches;
  }
  return matches;
}
