// The paged extended search of DirectoryStore.
#include "directory/DirectoryStore.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

#include "device/files.h"
#include "directory/AreaFiles.h"
#include "directory/DataFiles.h"
#include "directory/DirectoryRecord.h"
#include "directory/EntryBatch.h"
#include "directory/IndexFile.h"
#include "directory/PrivateEntryReader.h"
#include "directory/RecordKey.h"
#include "directory/SearchMatcher.h"
#include "directory/SearchRequest.h"
#include "directory/SubscriberRecord.h"
#include "directory/TickCount.h"

namespace {

// Batch sizes: small first, so that a page that fills early costs little; then the largest,
// whose reads of the record file are the longest.
constexpr INT batchSizes[] = {32, 256, 2048, EntryBatch::maxEntries};

// Elapsed time is compared rather than a deadline, so that a tick count wrapping during
// the call changes nothing.
DWORD budgetMilliseconds(INT seconds) {
  if (seconds <= 0) return 0;
  std::int64_t ms = std::int64_t{seconds} * 1000;
  return ms > UINT32_MAX ? UINT32_MAX : static_cast<DWORD>(ms);
}

// A matching entry read again into a result, the same as a lookup would give it.
bool storeRecord(FILE* indexFile, FILE* recordFile, INT i, const RecordKey& key, INT areaCode,
                 SubscriberRecord& record) {
  IndexEntry entry{};
  BYTE bytes[recordBufferSize];
  if (!IndexFile::readEntry(indexFile, i, entry) || !readDirectoryRecord(recordFile, entry, bytes)) return false;
  record.clearTexts();
  decodeDirectoryRecord(bytes, static_cast<int>(entry.length), record, key);
  record.localNumber = entry.localNumber;
  record.areaCode = areaCode;
  return true;
}

}  // namespace

int DirectoryStore::searchPrivate(const SearchRequest& request, SubscriberRecord (&records)[SearchResults::capacity],
                                  INT& count) {
  count = 0;
  WCHAR path[pathCapacity];
  if (!formatPrivatePath(folder_, path)) return 0;
  device::FileStream file = device::openFile(path, u"rb");
  if (!file) return 0;
  SearchMatcher matcher(request);
  PrivateEntryReader reader(file.get());
  PrivateEntryData entry;
  SubscriberRecord work;
  while (count < SearchResults::capacity && reader.next(entry)) {
    PrivateEntryReader::toRecord(entry, work);
    if (matcher.matches(work.name, work.address)) records[count++] = work;
  }
  return count > 0 ? 1 : 0;
}

int DirectoryStore::search(SearchRequest& request, SubscriberRecord (&records)[SearchResults::capacity], INT& count) {
  searchPrivate(request, records, count);

  device::FileStream indexFile, recordFile;
  if (!openAreaFiles(folder_, request.areaCode, indexFile, recordFile)) return 0;

  INT n = IndexFile::entryCount(indexFile.get());
  DWORD started = tickCount();
  DWORD budget = budgetMilliseconds(request.timeBudget);
  INT pageLimit = std::min<INT>(request.pageSize, SearchResults::capacity);
  RecordKey key = RecordKey::forFolder(folder_);
  SearchMatcher matcher(request);
  EntryBatch batch(key, matcher);
  std::size_t batchStep = 0;

  for (INT i = std::max<INT>(request.resumeIndex, 0); i < n; ++i) {
    if (!batch.holds(i)) {
      batch.load(indexFile.get(), recordFile.get(), i, std::min<INT>(batchSizes[batchStep], n - i));
      batchStep = std::min(batchStep + 1, std::size(batchSizes) - 1);
    }
    if (batch.outcome(i) == EntryBatch::Outcome::matching && count < SearchResults::capacity) {
      if (storeRecord(indexFile.get(), recordFile.get(), i, key, request.areaCode, records[count])) ++count;
    }
    if (count >= pageLimit || tickCount() - started >= budget) {
      request.resumeIndex = i == n - 1 ? -1 : i + 1;
      return 1;
    }
  }
  request.resumeIndex = -1;
  return count > 0 ? 1 : 0;
}
