/*
 * Answers number lookups from the data folder, trying the private entries first and then the
 * area's index and record files. The index is searched for the number, the entry found gives the
 * offset and length of the record, and the record is read, deciphered and split. The files a
 * lookup opens are held by local streams, so they close on every way out.
 */
#include "directory/DirectoryStore.h"

#include "device/files.h"
#include "directory/AreaFiles.h"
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
  return lookupListed(areaCode, localNumber, record);
}

int DirectoryStore::lookupListed(INT areaCode, INT localNumber, SubscriberRecord& record) {
  ListedLookup found;
  return lookupListed(areaCode, localNumber, record, found);
}

int DirectoryStore::lookupListed(INT areaCode, INT localNumber, SubscriberRecord& record, ListedLookup& found) {
  found = {};
  // Only read, so read-only data reads; a missing file is still missing.
  device::FileStream indexFile, recordFile;
  if (!openAreaFiles(folder_, areaCode, indexFile, recordFile)) return 0;
  found.filesOpened = true;

  // From here on a 0 leaves the record's texts cleared, while a 0 for files that did not open
  // leaves record as the caller passed it.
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
  if (!readDirectoryRecord(recordFile.get(), entry, bytes)) {
    // Tells a number whose record is unreadable from one that is not in the index, for which
    // damagedAt stays -1.
    found.damagedAt = i;
    found.damagedEntry = entry;
    return 0;
  }

  // The result needs no test: readDirectoryRecord has already refused lengths above 199.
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
