// The record-key file as any bytes: a key of its bytes or the standard key, never more than
// its capacity, and deciphering with it is its own inverse.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "FuzzFolder.h"
#include "directory/RecordKey.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const FuzzFolder& f = rootedFolder();
  f.write("recordkey", std::string_view(reinterpret_cast<const char*>(data), size));
  RecordKey key = RecordKey::load(u"\\");
  if (key.length() < 1 || key.length() > RecordKey::capacity) std::abort();
  if (std::memchr(key.text(), 0, static_cast<std::size_t>(key.length())) != nullptr) std::abort();
  BYTE record[RecordKey::streamLength];
  for (int k = 0; k < RecordKey::streamLength; ++k) record[k] = static_cast<BYTE>(k < static_cast<int>(size) ? data[k] : k);
  BYTE copy[RecordKey::streamLength];
  std::memcpy(copy, record, sizeof record);
  key.decipher(record, RecordKey::streamLength);
  key.decipher(record, RecordKey::streamLength);
  if (std::memcmp(copy, record, sizeof record) != 0) std::abort();
  return 0;
}
