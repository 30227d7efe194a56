/*
 * Builds a temporary device on disk and fills it with index, record and private files for the
 * tests. A DataFolder points the platform's device root at its own folder, so the code under test
 * reaches the files by device paths while a test writes and checks them by host paths. The free
 * functions build on one another: text becomes encoded bytes, bytes become an enciphered record,
 * and records with their index entries become a pair of files.
 */
#include "DataFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <random>

#include "directory/RecordCipher.h"
#include "directory/RecordKey.h"
#include "directory/Tcvn3Decoder.h"
#include "platform/FileSystem.h"

namespace {

// Low byte first, whatever the host's byte order: 38251234 is 0x0247AAE2 and goes out as E2 AA 47
// 02.
void putWord(std::string& out, DWORD v) {
  for (int k = 0; k < 4; ++k) out.push_back(static_cast<char>((v >> (8 * k)) & 0xFF));
}

}  // namespace

DataFolder::DataFolder() {
  std::random_device seed;
  root_ = std::filesystem::temp_directory_path() / ("kcb-directory-" + std::to_string(seed()));
  std::filesystem::create_directories(root_ / "DB");
  platform::setDeviceRoot(root_);
}

DataFolder::~DataFolder() {
  platform::clearDeviceRoot();
  // With an error code remove_all reports failure instead of throwing, and an exception leaving a
  // destructor would end the test run.
  std::error_code ec;
  std::filesystem::remove_all(root_, ec);
}

std::filesystem::path DataFolder::host(const std::string& name) const { return root_ / "DB" / name; }

void DataFolder::write(const std::string& name, const std::string& bytes) const {
  std::ofstream out(host(name), std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A file that cannot be opened reads as an empty string, so only exists() tells a missing file
// from an empty one.
std::string DataFolder::read(const std::string& name) const {
  std::ifstream in(host(name), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool DataFolder::exists(const std::string& name) const { return std::filesystem::exists(host(name)); }

std::string tcvn3Bytes(std::u16string_view text) {
  std::string bytes;
  for (char16_t unit : text) {
    int found = -1;
    for (int b = 0; b < 256 && found < 0; ++b) {
      if (Tcvn3Decoder::unitOf(static_cast<BYTE>(b)) == unit) found = b;
    }
    // A unit without a byte fails the test but still adds one byte, so lengths stay one byte per
    // unit.
    EXPECT_GE(found, 0) << "no byte for unit " << static_cast<int>(unit);
    bytes.push_back(static_cast<char>(found < 0 ? '?' : found));
  }
  return bytes;
}

std::string directoryRecord(std::u16string_view name, std::u16string_view address, const char* key) {
  std::string plain = tcvn3Bytes(name) + '\xA0' + tcvn3Bytes(address);
  RecordKey cipherKey = key ? RecordKey(key) : RecordKey::standard();
  // Running decipher over plain text yields the stored form, which relies on the cipher undoing
  // itself when applied twice with the same key.
  RecordCipher::decipher(reinterpret_cast<BYTE*>(plain.data()), static_cast<int>(plain.size()), cipherKey.text(),
                         cipherKey.length());
  return plain;
}

std::string indexEntry(INT number, DWORD offset, DWORD length) {
  std::string out;
  putWord(out, static_cast<DWORD>(number));
  putWord(out, offset);
  putWord(out, length);
  return out;
}

void writeDirectory(const DataFolder& data, INT areaCode, const std::vector<FixtureSubscriber>& subscribers) {
  std::string index;
  std::string records;
  for (const FixtureSubscriber& s : subscribers) {
    std::string record = directoryRecord(s.name, s.address);
    // The offset is taken before the record is appended: after a first record of 25 bytes, the
    // second entry gets offset 25.
    index += indexEntry(s.number, static_cast<DWORD>(records.size()), static_cast<DWORD>(record.size()));
    records += record;
  }
  data.write("A0" + std::to_string(areaCode) + ".idx", index);
  data.write("A0" + std::to_string(areaCode) + ".vns", records);
}

std::string privateEntry(INT areaCode, INT localNumber, std::u16string_view text, DWORD lengthWord) {
  std::string out;
  putWord(out, static_cast<DWORD>(areaCode));
  putWord(out, static_cast<DWORD>(localNumber));
  putWord(out, lengthWord);
  for (std::size_t k = 0; k < 200; ++k) {
    char16_t unit = k < text.size() ? text[k] : u'\0';
    out.push_back(static_cast<char>(unit & 0xFF));
    out.push_back(static_cast<char>(unit >> 8));
  }
  return out;
}

std::string privateEntry(INT areaCode, INT localNumber, std::u16string_view name, std::u16string_view address) {
  std::u16string text = std::u16string(name) + u'\t' + std::u16string(address);
  // For a name of 8 units and an address of 9, the text is 18 units with the tab and the length
  // word is 9.
  return privateEntry(areaCode, localNumber, text, static_cast<DWORD>(address.size()));
}

std::u16string textOf(const WCHAR* units) { return std::u16string(units); }
