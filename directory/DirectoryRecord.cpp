/*
 * Turns the bytes of one directory record into a name and an address. readDirectoryRecord fetches
 * the enciphered bytes, decodeDirectoryRecord deciphers them in place, and decodePlainRecord
 * converts them to UTF-16 and splits them at the separator.
 */
#include "directory/DirectoryRecord.h"

#include <algorithm>

#include "directory/FieldSplitter.h"
#include "directory/IndexFile.h"
#include "directory/RecordKey.h"
#include "directory/SubscriberRecord.h"
#include "directory/Tcvn3Decoder.h"
#include "platform/FileOps.h"

namespace {

// A decoded record yields one unit per byte, so twice the longest record is ample.
constexpr int decodedCapacity = 2 * recordBufferSize;

}  // namespace

int decodePlainRecord(const BYTE* plain, int length, SubscriberRecord& record) {
  if (length < 0 || length > maxRecordLength) return 0;
  WCHAR units[decodedCapacity];
  Tcvn3Decoder::decode(plain, length, units);
  units[length] = 0;
  int nameLength = 0;
  int addressLength = 0;
  splitFields(units, length, directorySeparator, record.name, nameLength, record.address, addressLength,
              SubscriberRecord::textCapacity);
  return 1;
}

int decodeDirectoryRecord(BYTE* bytes, int length, SubscriberRecord& record) {
  return decodeDirectoryRecord(bytes, length, record, RecordKey::standard());
}

int decodeDirectoryRecord(BYTE* bytes, int length, SubscriberRecord& record, const RecordKey& key) {
  if (length < 0 || length > maxRecordLength) return 0;
  // Overwrites the caller's bytes; as the cipher is its own inverse, a second call on the same
  // buffer would encipher them again.
  key.decipher(bytes, length);
  return decodePlainRecord(bytes, length, record);
}

int readDirectoryRecord(FILE* recordFile, const IndexEntry& entry, BYTE* buffer) {
  std::fill(buffer, buffer + recordBufferSize, BYTE{0});
  // The limit is cast, not the length: a length of 0xFFFFFFFF cast to int would become -1 and
  // pass.
  if (entry.length > static_cast<DWORD>(maxRecordLength)) return 0;
  std::size_t got = platform::readAt(recordFile, entry.offset, buffer, entry.length);
  if (got != entry.length) {
    // Clears what a short read left, so a failed call does not hand back part of a record.
    std::fill(buffer, buffer + recordBufferSize, BYTE{0});
    return 0;
  }
  return 1;
}
