#include "directory/DirectoryStore.h"

#include "device/files.h"
#include "directory/DataFiles.h"
#include "directory/DirectoryRecord.h"
#include "directory/IndexFile.h"
#include "directory/IndexProbes.h"
#include "directory/PrivateEntryReader.h"
#include "directory/RecordKey.h"
#include "directory/SubscriberRecord.h"

DirectoryStore::DirectoryStore(LPCWSTR folder, INT reserved) : folder_(folder), reserved_(reserved) {}

INT DirectoryStore::findEntry(INT number, FILE* indexFile) {
  INT n = IndexFile::entryCount(indexFile);
  IndexProbes probes(indexFile, n);
  return searchRange(probes, n, number);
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
  INT n = IndexFile::entryCount(indexFile.get());
  IndexProbes probes(indexFile.get(), n);
  INT i = searchRange(probes, n, localNumber);
  if (i < 0) return 0;
  // The entry was read whole with its last probe.
  const BYTE* entryBytes = probes.bytesOf(i);
  if (entryBytes == nullptr) return 0;
  IndexEntry entry = IndexFile::decodeEntry(entryBytes);
  BYTE bytes[recordBufferSize];
  if (!readDirectoryRecord(recordFile.get(), entry, bytes)) return 0;

  decodeDirectoryRecord(bytes, static_cast<int>(entry.length), record, RecordKey::forFolder(folder_));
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
