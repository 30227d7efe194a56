#include "directory/SearchSession.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

#include "device/files.h"
#include "directory/AreaFiles.h"
#include "directory/DirectoryPass.h"
#include "directory/DirectoryRecord.h"
#include "directory/IndexFile.h"
#include "directory/RecordKey.h"
#include "directory/RecordOrder.h"
#include "directory/SearchMatcher.h"
#include "directory/SearchRequest.h"
#include "directory/SubscriberRecord.h"
#include "directory/TickCount.h"
#include "directory/TickPublisher.h"
#include "directory/UsableCores.h"
#include "platform/MappedFile.h"

namespace {

// Elapsed time is compared rather than a deadline, so that a tick count wrapping during
// the call changes nothing.
DWORD budgetMilliseconds(INT seconds) {
  if (seconds <= 0) return 0;
  std::int64_t ms = std::int64_t{seconds} * 1000;
  return ms > UINT32_MAX ? UINT32_MAX : static_cast<DWORD>(ms);
}

// An area's two files, opened as the search opens them and seen whole for the session.
struct OpenArea {
  device::FileStream indexFile;
  device::FileStream recordFile;
  std::unique_ptr<platform::MappedFile> index;
  std::unique_ptr<platform::MappedFile> records;
  std::unique_ptr<RecordOrder> order;

  // 1, or 0 when a file does not open.
  int open(LPCWSTR folder, INT areaCode, PassArea& area) {
    // Only read, so read-only data reads; a missing file is still missing.
    if (!openAreaFiles(folder, areaCode, indexFile, recordFile)) return 0;
    index = std::make_unique<platform::MappedFile>(indexFile.get());
    records = std::make_unique<platform::MappedFile>(recordFile.get());
    if (!index->isOpen() || !records->isOpen()) return 0;
    std::size_t n = index->size() / IndexFile::entrySize;
    order = std::make_unique<RecordOrder>(areaCode, ::fileno(indexFile.get()), ::fileno(recordFile.get()));
    area = {areaCode, index->data(), n > INT32_MAX ? INT32_MAX : static_cast<INT>(n), records->data(),
            static_cast<std::int64_t>(records->size()), order.get()};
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

// Blocks from this size on are worth a thread that publishes the tick count, where the pass has
// more than one core: on one, the publisher's wake-ups would take turns with the pass itself.
constexpr INT publishFrom = 2048;

// Entries whose outcomes a long pass walks at once when none of them matches: the tick count
// is read after the last of them only. The clock (published or read) never goes back, so when
// it is still within the budget there, every reading after the entries before would have been
// too. A test's source may do anything, and is read after every entry.
constexpr INT quietStretch = 256;

bool anyMatching(const EntryOutcome* outcomes, INT n) {
  return std::memchr(outcomes, static_cast<int>(EntryOutcome::matching), static_cast<std::size_t>(n)) != nullptr;
}

INT countUnreadable(const EntryOutcome* outcomes, INT n) {
  // Most stretches hold none: looked for at once, before they are counted one by one.
  if (std::memchr(outcomes, static_cast<int>(EntryOutcome::unreadable), static_cast<std::size_t>(n)) == nullptr) return 0;
  INT count = 0;
  for (INT k = 0; k < n; ++k) count += outcomes[k] == EntryOutcome::unreadable ? 1 : 0;
  return count;
}

}  // namespace

struct SearchSession::State {
  State(LPCWSTR folder, const SearchRequest& request, std::span<const INT> areaCodes, KeywordMatch match)
      : files(areaCodes.size()), areas(areaCodes.size()), key(RecordKey::forFolder(folder)),
        matcher(request, match), pageLimit(std::min<INT>(request.pageSize, SearchResults::capacity)),
        budget(budgetMilliseconds(request.timeBudget)) {
    for (std::size_t a = 0; a < areaCodes.size(); ++a) {
      opened.push_back(files[a].open(folder, areaCodes[a], areas[a]) == 1);
      if (!opened.back()) areas[a] = {areaCodes[a]};
    }
  }

  std::vector<OpenArea> files;
  std::vector<bool> opened;
  std::vector<PassArea> areas;
  RecordKey key;
  SearchMatcher matcher;
  INT pageLimit;
  DWORD budget;
  // Made at the first page, then kept with the block the last page stopped in.
  std::unique_ptr<DirectoryPass> pass;
  AreaPosition from;
  OutcomeBlock block{};
  INT walked = 0;  // outcomes of block already walked
  bool ended = false;
  // A long pass reads the clock through a publisher: one load after every entry.
  std::optional<TickPublisher> ticks;
  const int cores = usableCores();
};

SearchSession::SearchSession(LPCWSTR folder, const SearchRequest& request, std::span<const INT> areaCodes,
                             AreaPosition from, KeywordMatch match)
    : state_(std::make_unique<State>(folder, request, areaCodes, match)) {
  State& s = *state_;
  s.from = from;
  s.ended = from.area < 0 || from.area >= static_cast<int>(areaCodes.size());
}

SearchSession::~SearchSession() {
  // The pass's threads may still be reading the files. A session that read its files all over
  // has mapped many pages of them: their page tables are taken down on every core.
  State& s = *state_;
  s.pass.reset();
  for (OpenArea& area : s.files) {
    if (area.records) area.records->release(s.cores);
    if (area.index) area.index->release(s.cores);
  }
}

bool SearchSession::opened(int a) const { return state_->opened[static_cast<std::size_t>(a)]; }

bool SearchSession::nextPage(SubscriberRecord (&records)[SearchResults::capacity], INT& count, AreaPosition& resume,
                             INT* unreadable) {
  State& s = *state_;
  return walkPage(
      [&](const PassArea& area, int, INT i) { return DirectoryPass::decodeEntry(area, i, s.key, records[count]) == 1; },
      true, count, resume, unreadable);
}

bool SearchSession::nextPage(SessionMatch (&matches)[SearchResults::capacity], INT& count, AreaPosition& resume,
                             INT* unreadable) {
  return walkPage(
      [&](const PassArea&, int a, INT i) {
        matches[count] = {a, i};
        return true;
      },
      false, count, resume, unreadable);
}

void SearchSession::decode(const SessionMatch* matches, INT n, SubscriberRecord* records) const {
  const State& s = *state_;
  // The records lie anywhere in the file: several are asked for ahead of their decoding.
  constexpr INT ahead = 8;
  auto prefetch = [&](INT m) {
    const SessionMatch& match = matches[m];
    DirectoryPass::prefetchEntry(s.areas[static_cast<std::size_t>(match.area)], match.entry);
  };
  for (INT m = 0; m < std::min(ahead, n); ++m) prefetch(m);
  for (INT m = 0; m < n; ++m) {
    if (m + ahead < n) prefetch(m + ahead);
    DirectoryPass::decodeEntry(s.areas[static_cast<std::size_t>(matches[m].area)], matches[m].entry, s.key, records[m]);
  }
}

int SearchSession::plainRecord(const SessionMatch& match, BYTE* plain, INT& localNumber, INT& areaCode) const {
  const State& s = *state_;
  const PassArea& area = s.areas[static_cast<std::size_t>(match.area)];
  if (match.entry < 0 || match.entry >= area.entryCount) return -1;
  IndexEntry entry = IndexFile::decodeEntry(area.index + static_cast<std::size_t>(match.entry) * IndexFile::entrySize);
  if (!area.holds(entry.offset, entry.length)) return -1;
  const int length = static_cast<int>(entry.length);
  if (length > 0) std::memcpy(plain, area.records + entry.offset, static_cast<std::size_t>(length));
  s.key.decipher(plain, length);
  localNumber = entry.localNumber;
  areaCode = area.areaCode;
  return length;
}

void SearchSession::prefetch(const SessionMatch& match) const {
  DirectoryPass::prefetchEntry(state_->areas[static_cast<std::size_t>(match.area)], match.entry);
}

template <class Store>
bool SearchSession::walkPage(Store store, bool reads, INT& count, AreaPosition& resume, INT* unreadable) {
  State& s = *state_;
  // A publisher kept from the page before is read for the start too: its count may lag the
  // clock a little, never the other way round.
  auto ticksNow = [&s] { return s.ticks ? s.ticks->now() : tickCount(); };
  const DWORD started = ticksNow();
  INT skipped = 0;
  auto finish = [&](bool stopped, AreaPosition next) {
    if (unreadable) *unreadable += skipped;
    resume = next;
    if (!stopped) s.ended = true;
    return stopped;
  };
  if (s.ended) return finish(false, {-1, -1});
  if (!s.pass) {
    s.pass = std::make_unique<DirectoryPass>(s.matcher, s.key, s.areas, s.from.area, s.from.index);
    s.pass->expectMatches(s.pageLimit);
  }
  for (;;) {
    if (s.walked >= s.block.count) {
      if (!s.pass->next(s.block)) return finish(false, {-1, -1});
      s.walked = 0;
      if (!s.ticks && s.block.count >= publishFrom && !tick::sourceSet && s.cores > 1) s.ticks.emplace();
    }
    const OutcomeBlock& block = s.block;
    const PassArea& area = s.areas[static_cast<std::size_t>(block.area)];
    const bool steady = !tick::sourceSet && block.count >= publishFrom;
    // A block without a match or an unreadable entry is passed over whole, as its quiet
    // stretches would be one by one.
    if (steady && block.quiet && s.walked == 0 && count < s.pageLimit &&
        ticksNow() - started < s.budget) {
      s.walked = block.count;
      continue;
    }
    for (INT& k = s.walked; k < block.count;) {
      INT stretch = std::min(quietStretch, block.count - k);
      if (steady && count < s.pageLimit && !anyMatching(block.outcomes + k, stretch) &&
          ticksNow() - started < s.budget) {
        skipped += countUnreadable(block.outcomes + k, stretch);
        k += stretch;
        continue;
      }
      INT end = k + stretch;
      if (reads) DirectoryPass::prefetchMatching(area, block, k, stretch);
      while (k < end) {
        INT i = block.first + k++;
        EntryOutcome outcome = block.outcomes[i - block.first];
        if (outcome == EntryOutcome::unreadable) ++skipped;
        if (outcome == EntryOutcome::matching && count < SearchResults::capacity && store(area, block.area, i)) ++count;
        DWORD now = ticksNow();
        if (count >= s.pageLimit || now - started >= s.budget) {
          AreaPosition next = following(s.areas, block.area, i);
          if (next.area < 0) s.ended = true;
          return finish(true, next);
        }
      }
    }
  }
}
