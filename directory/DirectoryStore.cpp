#include "directory/DirectoryStore.h"

#include <cstdint>

#include "device/files.h"
#include "directory/DataFiles.h"
#include "directory/DirectoryRecord.h"
#include "directory/IndexFile.h"
#include "directory/PrivateEntryReader.h"
#include "directory/RecordKey.h"
#include "directory/SubscriberRecord.h"

namespace {

// Whether entry i holds number; an entry outside the index or unreadable holds nothing.
bool holds(FILE* indexFile, std::int64_t i, INT n, INT number) {
  if (i < 0 || i >= n) return false;
  INT found = 0;
  return IndexFile::readNumber(indexFile, static_cast<INT>(i), found) && found == number;
}

}  // namespace

DirectoryStore::DirectoryStore(LPCWSTR folder, INT reserved) : folder_(folder), reserved_(reserved) {}

INT DirectoryStore::findEntry(INT number, FILE* indexFile) {
  INT n = IndexFile::entryCount(indexFile);
  std::int64_t lo = 0;
  std::int64_t hi = std::int64_t{n} - 1;
  if (n == 0) return -1;
  for (;;) {
    if (holds(indexFile, lo, n, number)) return static_cast<INT>(lo);
    if (holds(indexFile, hi, n, number)) return static_cast<INT>(hi);
    if (lo >= hi) return -1;
    std::int64_t mid = (lo + hi) / 2;
    INT midNumber = 0;
    if (!IndexFile::readNumber(indexFile, static_cast<INT>(mid), midNumber)) return -1;
    if (midNumber == number) return static_cast<INT>(mid);
    if (number < midNumber) {
      lo = lo + 1;
      hi = mid - 1;
    } else {
      lo = mid + 1;
      hi = hi - 1;
    }
  }
}

int DirectoryStore::lookup(INT areaCode, INT localNumber, SubscriberRecord& record) {
  if (findPrivate(areaCode, localNumber, record)) return 1;

  WCHAR indexPath[pathCapacity];
  WCHAR recordPath[pathCapacity];
  if (!formatIndexPath(folder_, areaCode, indexPath) || !formatRecordPath(folder_, areaCode, recordPath)) return 0;
  device::FileStream indexFile = device::openFile(indexPath, u"r+b");
  if (!indexFile) return 0;
  device::FileStream recordFile = device::openFile(recordPath, u"r+b");
  if (!recordFile) return 0;

  record.clearTexts();
  INT i = findEntry(localNumber, indexFile.get());
  if (i < 0) return 0;
  IndexEntry entry{};
  BYTE bytes[recordBufferSize];
  if (!IndexFile::readEntry(indexFile.get(), i, entry) || !readDirectoryRecord(recordFile.get(), entry, bytes)) return 0;

  decodeDirectoryRecord(bytes, static_cast<int>(entry.length), record, RecordKey::load(folder_));
  record.localNumber = localNumber;
  record.areaCode = areaCode;
  return 1;
}

int DirectoryStore::findPrivate(INT areaCode, INT localNumber, SubscriberRecord& record) {
  PrivateEntryData entry;
  if (!PrivateEntryReader::findFirst(folder_, areaCode, localNumber, entry)) return 0;
  PrivateEntryReader::toRecord(entry, record);
  return 1;
}
