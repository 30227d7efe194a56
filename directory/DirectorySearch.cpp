// The paged extended search of DirectoryStore.
#include "directory/DirectoryStore.h"

#include <algorithm>
#include <cstring>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "device/files.h"
#include "directory/AreaFiles.h"
#include "directory/DataFiles.h"
#include "directory/DirectoryPass.h"
#include "directory/IndexFile.h"
#include "directory/PrivateEntryReader.h"
#include "directory/RecordKey.h"
#include "directory/SearchMatcher.h"
#include "directory/SearchRequest.h"
#include "directory/SubscriberRecord.h"
#include "directory/TickCount.h"
#include "directory/TickPublisher.h"
#include "platform/MappedFile.h"

namespace {

using Records = SubscriberRecord (&)[SearchResults::capacity];

// Elapsed time is compared rather than a deadline, so that a tick count wrapping during
// the call changes nothing.
DWORD budgetMilliseconds(INT seconds) {
  if (seconds <= 0) return 0;
  std::int64_t ms = std::int64_t{seconds} * 1000;
  return ms > UINT32_MAX ? UINT32_MAX : static_cast<DWORD>(ms);
}

// An area's two files, opened as the search opens them and seen whole for the call.
struct OpenArea {
  device::FileStream indexFile;
  device::FileStream recordFile;
  std::unique_ptr<platform::MappedFile> index;
  std::unique_ptr<platform::MappedFile> records;

  // 1, or 0 when a file does not open.
  int open(LPCWSTR folder, INT areaCode, PassArea& area) {
    // Only read, so read-only data reads; a missing file is still missing.
    if (!openAreaFiles(folder, areaCode, indexFile, recordFile)) return 0;
    index = std::make_unique<platform::MappedFile>(indexFile.get());
    records = std::make_unique<platform::MappedFile>(recordFile.get());
    if (!index->isOpen() || !records->isOpen()) return 0;
    std::size_t n = index->size() / IndexFile::entrySize;
    area = {areaCode, index->data(), n > INT32_MAX ? INT32_MAX : static_cast<INT>(n), records->data(),
            static_cast<std::int64_t>(records->size())};
    return 1;
  }
};

// Where the pass goes on after entry i of areas[a].
AreaPosition following(std::span<const PassArea> areas, int a, INT i) {
  if (i + 1 < areas[static_cast<std::size_t>(a)].entryCount) return {a, i + 1};
  for (int next = a + 1; next < static_cast<int>(areas.size()); ++next) {
    if (areas[static_cast<std::size_t>(next)].entryCount > 0) return {next, 0};
  }
  return {-1, -1};
}

// Blocks from this size on are worth a thread that publishes the tick count.
constexpr INT publishFrom = 2048;

struct PageLimits {
  INT pageLimit;
  DWORD started;
  DWORD budget;
};

// Entries whose outcomes a long pass walks at once when none of them matches: the tick count
// is read after the last of them only. The published count never goes back, so when it is
// still within the budget there, every reading after the entries before would have been too.
constexpr INT quietStretch = 256;

bool anyMatching(const EntryOutcome* outcomes, INT n) {
  return std::memchr(outcomes, static_cast<int>(EntryOutcome::matching), static_cast<std::size_t>(n)) != nullptr;
}

INT countUnreadable(const EntryOutcome* outcomes, INT n) {
  INT count = 0;
  for (INT k = 0; k < n; ++k) count += outcomes[k] == EntryOutcome::unreadable ? 1 : 0;
  return count;
}

// The directory part of a page: from `from` on, matches stored after count until the page is
// full or the time is spent, both tested after every entry. Sets next to where the next page
// begins (area -1 after the last entry) and adds the entries examined that held no readable
// record to unreadable; true when the page stopped before the end of the pass.
bool directoryPass(std::span<const PassArea> areas, AreaPosition from, const SearchMatcher& matcher,
                   const RecordKey& key, const PageLimits& limits, Records records, INT& count, AreaPosition& next,
                   INT& unreadable) {
  DirectoryPass pass(matcher, key, areas, from.area, from.index);
  // A long pass reads the clock through a publisher: one load after every entry.
  std::optional<TickPublisher> ticks;
  OutcomeBlock block;
  while (pass.next(block)) {
    if (!ticks && block.count >= publishFrom) ticks.emplace();
    const PassArea& area = areas[static_cast<std::size_t>(block.area)];
    const bool published = ticks && !ticks->direct();
    for (INT k = 0; k < block.count;) {
      INT stretch = std::min(quietStretch, block.count - k);
      if (published && count < limits.pageLimit && !anyMatching(block.outcomes + k, stretch) &&
          ticks->now() - limits.started < limits.budget) {
        unreadable += countUnreadable(block.outcomes + k, stretch);
        k += stretch;
        continue;
      }
      INT end = k + stretch;
      for (; k < end; ++k) {
        INT i = block.first + k;
        if (block.outcomes[k] == EntryOutcome::unreadable) ++unreadable;
        if (block.outcomes[k] == EntryOutcome::matching && count < SearchResults::capacity &&
            DirectoryPass::decodeEntry(area, i, key, records[count]))
          ++count;
        DWORD now = ticks ? ticks->now() : tickCount();
        if (count >= limits.pageLimit || now - limits.started >= limits.budget) {
          next = following(areas, block.area, i);
          return true;
        }
      }
    }
  }
  next = {-1, -1};
  return false;
}

}  // namespace

int DirectoryStore::searchPrivate(const SearchRequest& request, Records records, INT& count) {
  return searchPrivate(request, records, count, KeywordMatch::ignoringCase);
}

int DirectoryStore::searchPrivate(const SearchRequest& request, Records records, INT& count, KeywordMatch match) {
  count = 0;
  WCHAR path[pathCapacity];
  if (!formatPrivatePath(folder_, path)) return 0;
  device::FileStream file = device::openFile(path, u"rb");
  if (!file) return 0;
  SearchMatcher matcher(request, match);
  PrivateEntryReader reader(file.get());
  PrivateEntryData entry;
  SubscriberRecord work;
  while (count < SearchResults::capacity && reader.next(entry)) {
    PrivateEntryReader::toRecord(entry, work);
    if (matcher.matches(work.name, work.address)) records[count++] = work;
  }
  return count > 0 ? 1 : 0;
}

int DirectoryStore::search(SearchRequest& request, Records records, INT& count) {
  return search(request, records, count, KeywordMatch::ignoringCase);
}

int DirectoryStore::search(SearchRequest& request, Records records, INT& count, KeywordMatch match,
                           INT* unreadable) {
  searchPrivate(request, records, count, match);

  OpenArea files;
  PassArea area;
  if (!files.open(folder_, request.areaCode, area)) return 0;
  PageLimits limits{std::min<INT>(request.pageSize, SearchResults::capacity), tickCount(),
                    budgetMilliseconds(request.timeBudget)};
  RecordKey key = RecordKey::forFolder(folder_);
  SearchMatcher matcher(request, match);
  AreaPosition next;
  INT skipped = 0;
  bool stopped =
      directoryPass({&area, 1}, {0, request.resumeIndex}, matcher, key, limits, records, count, next, skipped);
  if (unreadable) *unreadable += skipped;
  request.resumeIndex = next.index;
  return stopped || count > 0 ? 1 : 0;
}

int DirectoryStore::searchAreas(const SearchRequest& request, std::span<const INT> areaCodes, AreaPosition& resume,
                                Records records, INT& count, KeywordMatch match) {
  searchPrivate(request, records, count, match);
  if (resume.area < 0 || resume.area >= static_cast<int>(areaCodes.size())) {
    resume = {-1, -1};
    return count > 0 ? 1 : 0;
  }
  std::vector<OpenArea> files(areaCodes.size());
  std::vector<PassArea> areas(areaCodes.size());
  for (std::size_t a = 0; a < areaCodes.size(); ++a) {
    if (!files[a].open(folder_, areaCodes[a], areas[a])) areas[a] = {areaCodes[a]};
  }
  PageLimits limits{std::min<INT>(request.pageSize, SearchResults::capacity), tickCount(),
                    budgetMilliseconds(request.timeBudget)};
  RecordKey key = RecordKey::forFolder(folder_);
  SearchMatcher matcher(request, match);
  AreaPosition from = resume;
  INT skipped = 0;
  bool stopped = directoryPass(areas, from, matcher, key, limits, records, count, resume, skipped);
  return stopped || count > 0 ? 1 : 0;
}
