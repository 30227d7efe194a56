/*
 * Follows a stored directory record on its way to a name and an address: the bytes are deciphered,
 * each byte becomes one UTF-16 unit through the TCVN3 table, and the units are split at the first
 * separator. Each stage is tested alone before decodeDirectoryRecord runs them together. Applying
 * the cipher twice gives back the input, so the tests also use decipher to make enciphered
 * records.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "DataFolder.h"
#include "directory/DirectoryRecord.h"
#include "directory/FieldSplitter.h"
#include "directory/RecordCipher.h"
#include "directory/RecordKey.h"
#include "directory/SubscriberRecord.h"
#include "directory/Tcvn3Decoder.h"

namespace {

// The factor 37 is odd, so 256 bytes in a row are all different before the pattern repeats, and a
// shifted or skipped byte shows up.
std::vector<BYTE> sampleBytes(int n) {
  std::vector<BYTE> bytes(n);
  for (int k = 0; k < n; ++k) bytes[k] = static_cast<BYTE>(k * 37 + 11);
  return bytes;
}

// Takes the bytes by value, so the caller's plain bytes stay usable for the next comparison.
std::vector<BYTE> deciphered(std::vector<BYTE> bytes, const char* key, int keyLength) {
  RecordCipher::decipher(bytes.data(), static_cast<int>(bytes.size()), key, keyLength);
  return bytes;
}

// The first use of a character stays and each later one becomes a space, so the length does not
// change: "abab" gives "ab" and two spaces.
TEST(RecordCipher, PrepareKeyReplacesRepeats) {
  struct Case {
    const char* key;
    const char* prepared;
  } cases[] = {{"qiv", "qiv"}, {"abca", "abc "}, {"aaaa", "a   "}, {"abab", "ab  "}, {"", ""}};
  for (const Case& c : cases) {
    char key[16];
    std::strcpy(key, c.key);
    // Compares addresses, not texts: the key is changed in place and the same pointer comes back.
    EXPECT_EQ(RecordCipher::prepareKey(key), key);
    EXPECT_STREQ(key, c.prepared);
  }
}

TEST(RecordCipher, KeyProperties) {
  std::vector<BYTE> plain = sampleBytes(199);
  std::vector<BYTE> once = deciphered(plain, "qiv", 3);
  EXPECT_NE(once, plain);
  // Its own inverse.
  EXPECT_EQ(deciphered(once, "qiv", 3), plain);
  // The last key character has no effect.
  EXPECT_EQ(deciphered(plain, "qiz", 3), once);
  // A character before the last one does matter, unlike the change from v to z above.
  EXPECT_NE(deciphered(plain, "qxv", 3), once);
  // Keys of one character give an all-zero key array.
  EXPECT_EQ(deciphered(plain, "a", 1), deciphered(plain, "z", 1));
  EXPECT_EQ(deciphered(plain, "a", 1), deciphered(plain, "", 0));
  // A repeated character counts as a space.
  EXPECT_EQ(deciphered(plain, "abac", 4), deciphered(plain, "ab c", 4));
  // A key length beyond the text reads zeros, never past the key.
  EXPECT_EQ(deciphered(plain, "q", 3), deciphered(plain, "q", 2));
}

// Works the stream out independently of the class under test. The key array is filled up with
// zeros, where RC4 with a short key would repeat it, and it leaves out the last key character, so
// "qiv" gives q, i and 254 zeros.
TEST(RecordCipher, StandardStream) {
  // RC4 over the key array 'q', 'i', then zeros: the first stream bytes.
  BYTE k[256] = {'q', 'i'};
  BYTE s[256];
  for (int x = 0; x < 256; ++x) s[x] = static_cast<BYTE>(x);
  // The key schedule: s begins as the identity and each position is swapped once with one chosen
  // by the key.
  for (int x = 0, j = 0; x < 256; ++x) {
    j = (j + s[x] + k[x]) & 0xFF;
    std::swap(s[x], s[j]);
  }
  BYTE expected[8];
  for (int p = 0, i = 0, j = 0; p < 8; ++p) {
    i = (i + 1) & 0xFF;
    j = (j + s[i]) & 0xFF;
    std::swap(s[i], s[j]);
    expected[p] = s[(s[i] + s[j]) & 0xFF];
  }
  // Deciphering zeros leaves the bare stream, which can be compared directly.
  BYTE zeros[8] = {};
  RecordCipher::decipher(zeros, 8, "qiv", 3);
  EXPECT_EQ(std::memcmp(zeros, expected, 8), 0);
}

// A RecordKey has to give the same bytes as the cipher called with the key text. "abca" covers a
// repeated character and "k" a key of one character, whose key array is all zeros.
TEST(RecordKey, StreamMatchesCipher) {
  for (const char* text : {"qiv", "abca", "k"}) {
    RecordKey key{std::string_view(text)};
    std::vector<BYTE> plain = sampleBytes(RecordKey::streamLength);
    std::vector<BYTE> viaKey = plain;
    key.decipher(viaKey.data(), static_cast<int>(viaKey.size()));
    EXPECT_EQ(viaKey, deciphered(plain, text, static_cast<int>(std::strlen(text))));
  }
  std::vector<BYTE> longer = sampleBytes(300);
  std::vector<BYTE> viaKey = longer;
  RecordKey::standard().decipher(viaKey.data(), 300);
  EXPECT_EQ(viaKey, deciphered(longer, "qiv", 3));
}

// A line end after the key, with or without a carriage return, is not part of it. An empty file, a
// zero byte inside the key or one character more than the capacity gives the standard key; a key
// of exactly the capacity is accepted.
TEST(RecordKey, FromTheDataFolder) {
  DataFolder data;
  EXPECT_STREQ(RecordKey::load(data.folder()).text(), "qiv");
  EXPECT_EQ(RecordKey::load(data.folder()).length(), 3);
  struct Case {
    std::string file;
    const char* key;
  } cases[] = {
      {"abcd\n", "abcd"},
      {"xy\r\n", "xy"},
      {"", "qiv"},
      {std::string("a\0b", 3), "qiv"},
      {std::string(RecordKey::capacity, 'k'), nullptr},
      {std::string(RecordKey::capacity + 1, 'k'), "qiv"},
  };
  for (const Case& c : cases) {
    data.write("recordkey", c.file);
    RecordKey key = RecordKey::load(data.folder());
    // A null key in a case means that the file's whole content is the expected key.
    std::string expected = c.key ? c.key : c.file;
    EXPECT_EQ(std::string(key.text()), expected);
    EXPECT_EQ(key.length(), static_cast<int>(expected.size()));
  }
  // A folder whose key path does not fit has the standard key.
  EXPECT_STREQ(RecordKey::load(u"\\a-folder-name-well-beyond-what-a-path-may-hold").text(), "qiv");
}

TEST(Tcvn3Decoder, TableBytes) {
  struct Case {
    BYTE byte;
    WCHAR unit;
  } cases[] = {
      {0xB8, 0x00E1}, {0xA1, 0x0102}, {0xA0, 0xFFA0}, {0x41, 0x0041}, {0x80, 0xFF80}, {0xBA, 0xFFBA},
      {0x00, 0x0000}, {0xFF, 0xFFFF}, {0xA7, 0x0110}, {0xAE, 0x0111}, {0xB6, 0x1EA3}, {0xA6, 0x01AF},
      {0xAD, 0x01B0}, {0xFE, 0x1EF5}, {0xC6, 0x1EB7}, {0xDC, 0x0129}, {0x7F, 0x007F}, {0xD9, 0xFFD9},
  };
  for (const Case& c : cases) EXPECT_EQ(Tcvn3Decoder::unitOf(c.byte), c.unit) << std::hex << int(c.byte);
  int mapped = 0;
  // A high byte without a letter of its own becomes 0xFF00 plus the byte, so 0xA0 gives 0xFFA0.
  // Each of the 128 high bytes that gives anything else adds one, which pins the size of the
  // mapping as well as the samples above.
  for (int b = 0x80; b < 256; ++b) mapped += Tcvn3Decoder::unitOf(static_cast<BYTE>(b)) != 0xFF00 + b;
  EXPECT_EQ(mapped, 74);

  BYTE bytes[] = {'H', 0xB5, 0xA0};
  // Filled with ones to show that decode writes exactly three units and adds no terminator: the
  // fourth is still 1.
  WCHAR units[4] = {1, 1, 1, 1};
  Tcvn3Decoder::decode(bytes, 3, units);
  EXPECT_EQ(std::u16string(units, 4), std::u16string(u"H\u00E0\uFFA0\u0001"));
}

struct SplitCase {
  std::u16string text;
  WCHAR separator;
  std::u16string name;
  std::u16string address;
};

// Only the first separator splits; later ones stay in the address. Without one the whole text is
// the name. 0xFFA0 is what the decoder makes of byte 0xA0, while a TAB separates the texts of
// private entries.
TEST(SplitFields, Cases) {
  const SplitCase cases[] = {
      {u"\uFFA0addr", 0xFFA0, u"", u"addr"},
      {u"a\uFFA0b\uFFA0c", 0xFFA0, u"a", u"b\uFFA0c"},
      {u"name\uFFA0", 0xFFA0, u"name", u""},
      {u"whole", 0xFFA0, u"whole", u""},
      {u"n\ta", 0x0009, u"n", u"a"},
      {u"", 0x0009, u"", u""},
  };
  for (const SplitCase& c : cases) {
    WCHAR name[200] = {};
    WCHAR address[200] = {};
    // Starts at -1 so that a length of 0 has to be written, not just left over.
    int nameLength = -1;
    int addressLength = -1;
    splitFields(c.text.data(), static_cast<int>(c.text.size()), c.separator, name, nameLength, address, addressLength);
    EXPECT_EQ(std::u16string(name), c.name);
    EXPECT_EQ(std::u16string(address), c.address);
    EXPECT_EQ(nameLength, static_cast<int>(c.name.size()));
    EXPECT_EQ(addressLength, static_cast<int>(c.address.size()));
  }
}

TEST(SplitFields, StaysInsideTheFields) {
  std::u16string text(300, u'x');
  text[250] = u'\t';
  // Three fields side by side in memory: the third is a guard that would catch a write past the
  // end of the second.
  WCHAR fields[3][8];
  std::fill(&fields[0][0], &fields[0][0] + 24, WCHAR{0});
  int nameLength = 0;
  int addressLength = 0;
  // The name has 250 units and the address 49, but a capacity of 8 leaves room for 7 units and the
  // terminator in each.
  splitFields(text.data(), 300, u'\t', fields[0], nameLength, fields[1], addressLength, 8);
  EXPECT_EQ(nameLength, 7);
  EXPECT_EQ(addressLength, 7);
  EXPECT_EQ(fields[0][7], 0);
  EXPECT_EQ(fields[1][7], 0);
  EXPECT_EQ(fields[2][0], 0);
}

TEST(DecodeDirectoryRecord, RoundTrip) {
  std::u16string name = u"Nguyễn Văn Đức";
  std::u16string address = u"12 Phố Huế, Hà Nội";
  std::string record = directoryRecord(name, address);
  BYTE buffer[recordBufferSize] = {};
  std::memcpy(buffer, record.data(), record.size());
  SubscriberRecord out{};
  ASSERT_EQ(decodeDirectoryRecord(buffer, static_cast<int>(record.size()), out), 1);
  EXPECT_EQ(textOf(out.name), name);
  EXPECT_EQ(textOf(out.address), address);
}

// 120 units of name, the separator and 78 of address make 199 bytes, the longest record accepted.
TEST(DecodeDirectoryRecord, LongestRecordAndLimits) {
  std::u16string name(120, u'a');
  std::u16string address(78, u'b');
  std::string record = directoryRecord(name, address);
  ASSERT_EQ(record.size(), 199u);
  BYTE buffer[recordBufferSize] = {};
  std::memcpy(buffer, record.data(), record.size());
  SubscriberRecord out{};
  ASSERT_EQ(decodeDirectoryRecord(buffer, 199, out), 1);
  EXPECT_EQ(textOf(out.name), name);
  EXPECT_EQ(textOf(out.address), address);

  // Without a separator the whole text is the name.
  std::u16string whole(199, u'c');
  std::string plain = tcvn3Bytes(whole);
  // Overwrites all 199 bytes, so nothing of the record decoded before is left in the buffer.
  std::memcpy(buffer, plain.data(), plain.size());
  // Enciphers the plain bytes here; decoding applies the same stream again and removes it.
  RecordKey::standard().decipher(buffer, 199);
  SubscriberRecord noSeparator{};
  ASSERT_EQ(decodeDirectoryRecord(buffer, 199, noSeparator), 1);
  EXPECT_EQ(textOf(noSeparator.name), whole);
  EXPECT_EQ(textOf(noSeparator.address), u"");

  SubscriberRecord untouched{};
  // A mark: lengths of 200 and -1 are refused before anything is written to the record.
  untouched.name[0] = u'z';
  EXPECT_EQ(decodeDirectoryRecord(buffer, 200, untouched), 0);
  EXPECT_EQ(decodeDirectoryRecord(buffer, -1, untouched), 0);
  EXPECT_EQ(textOf(untouched.name), u"z");
}

}  // namespace
