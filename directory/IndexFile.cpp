/*
 * Reads index entries by position: entry i starts at byte i * 12, so each is reached with one
 * read, without the entries before it.
 */
#include "directory/IndexFile.h"

#include <cstdint>

#include "directory/LittleEndian.h"
#include "platform/FileOps.h"

IndexEntry IndexFile::decodeEntry(const BYTE* bytes) {
  return {static_cast<INT>(readLittleEndian(bytes)), readLittleEndian(bytes + 4), readLittleEndian(bytes + 8)};
}

INT IndexFile::entryCount(FILE* file) {
  std::int64_t size = platform::fileSize(file);
  if (size <= 0) return 0;
  // An incomplete tail is not counted: 30 bytes give 2 entries.
  std::int64_t n = size / entrySize;
  return n > INT32_MAX ? INT32_MAX : static_cast<INT>(n);
}

int IndexFile::readEntry(FILE* file, INT i, IndexEntry& entry) {
  if (i < 0) return 0;
  BYTE bytes[entrySize];
  // On a short read entry keeps its old value.
  if (platform::readAt(file, std::int64_t{i} * entrySize, bytes, entrySize) != entrySize) return 0;
  entry = decodeEntry(bytes);
  return 1;
}

int IndexFile::readNumber(FILE* file, INT i, INT& number) {
  if (i < 0) return 0;
  // The number leads the entry, so its first 4 bytes are enough.
  BYTE bytes[4];
  if (platform::readAt(file, std::int64_t{i} * entrySize, bytes, sizeof bytes) != sizeof bytes) return 0;
  number = static_cast<INT>(readLittleEndian(bytes));
  return 1;
}
