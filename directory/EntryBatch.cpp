#include "directory/EntryBatch.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "directory/DirectoryRecord.h"
#include "directory/IndexFile.h"
#include "directory/LittleEndian.h"
#include "directory/RecordKey.h"
#include "directory/SearchMatcher.h"
#include "platform/FileOps.h"

namespace {

// Records are grouped by the region of the record file where they start. A region is read
// with the longest record that may start at its end, so every record lies in one read.
constexpr std::int64_t regionSize = 64 * 1024;
constexpr std::size_t windowSize = regionSize + maxRecordLength;
// Records are deciphered in whole blocks of 16 bytes, so every buffer that holds one has room
// for the last block.
constexpr int paddedRecord = RecordKey::paddedStreamLength;
static_assert(paddedRecord >= (maxRecordLength + 15) / 16 * 16);
// Fewer records than this in a region are read one by one.
constexpr INT wholeRegionFrom = 6;
// Index entries are read in chunks of this many.
constexpr INT chunkEntries = 4096;
// Regions of the largest record file the offsets can reach.
constexpr std::int64_t maxRegions = (std::int64_t{UINT32_MAX} + maxRecordLength) / regionSize + 2;

}  // namespace

EntryBatch::EntryBatch(const RecordKey& key, const SearchMatcher& matcher)
    : key_(key),
      matcher_(matcher),
      outcomes_(new Outcome[maxEntries]),
      placed_(new Placed[maxEntries]),
      chunk_(new BYTE[static_cast<std::size_t>(chunkEntries) * IndexFile::entrySize]),
      window_(new BYTE[windowSize + paddedRecord]()) {}

EntryBatch::~EntryBatch() = default;

void EntryBatch::load(FILE* indexFile, FILE* recordFile, INT first, INT count) {
  first_ = first;
  count_ = std::clamp(count, INT{0}, maxEntries);
  std::int64_t recordFileSize = std::max<std::int64_t>(platform::fileSize(recordFile), 0);
  readEntries(indexFile, recordFileSize);
  testRecords(recordFile, recordFileSize);
}

void EntryBatch::readEntries(FILE* indexFile, std::int64_t recordFileSize) {
  placedCount_ = 0;
  for (INT done = 0; done < count_; done += chunkEntries) {
    INT want = std::min(chunkEntries, count_ - done);
    std::size_t got = platform::readAt(indexFile, (std::int64_t{first_} + done) * IndexFile::entrySize, chunk_.get(),
                                       static_cast<std::size_t>(want) * IndexFile::entrySize);
    INT whole = static_cast<INT>(got / IndexFile::entrySize);
    for (INT c = 0; c < want; ++c) {
      INT k = done + c;
      outcomes_[k] = Outcome::unreadable;
      if (c >= whole) continue;
      const BYTE* bytes = &chunk_[static_cast<std::size_t>(c) * IndexFile::entrySize];
      DWORD offset = readLittleEndian(bytes + 4);
      DWORD length = readLittleEndian(bytes + 8);
      // Too long, or not wholly inside the record file: no subscriber.
      if (length > static_cast<DWORD>(maxRecordLength) || std::int64_t{offset} + length > recordFileSize) continue;
      outcomes_[k] = Outcome::other;
      if (length == 0) {
        BYTE empty[paddedRecord] = {};
        test(k, empty, 0);
        continue;
      }
      placed_[placedCount_++] = {offset, static_cast<DWORD>(k) << 8 | length};
    }
  }
}

void EntryBatch::test(INT k, const BYTE* stored, int length) {
  using Block = std::uint64_t;
  BYTE plain[paddedRecord];
  int blocked = (length + 15) / 16 * 16;
  const BYTE* stream = key_.stream();
  for (int p = 0; p < blocked; p += static_cast<int>(sizeof(Block))) {
    Block text;
    Block key;
    std::memcpy(&text, stored + p, sizeof text);
    std::memcpy(&key, stream + p, sizeof key);
    text ^= key;
    std::memcpy(plain + p, &text, sizeof text);
  }
  bool matching = matcher_.mayMatch(plain, blocked) && matcher_.matchesPlain(plain, length);
  outcomes_[k] = matching ? Outcome::matching : Outcome::other;
}

void EntryBatch::groupByRegion(std::int64_t regions) {
  if (regionCapacity_ < regions) {
    regionPlaces_.reset(new DWORD[static_cast<std::size_t>(2 * regions + 1)]);
    regionCapacity_ = regions;
  }
  DWORD* starts = regionPlaces_.get();
  DWORD* next = starts + regions + 1;
  std::fill(starts, starts + regions + 1, DWORD{0});
  for (INT m = 0; m < placedCount_; ++m) ++starts[placed_[m].offset / regionSize + 1];
  for (std::int64_t r = 0; r < regions; ++r) starts[r + 1] += starts[r];

  std::copy(starts, starts + regions, next);
  // Each record is swapped straight to the next free place of its region.
  for (std::int64_t r = 0; r < regions; ++r) {
    while (next[r] < starts[r + 1]) {
      std::int64_t home = placed_[next[r]].offset / regionSize;
      if (home == r) {
        ++next[r];
        continue;
      }
      std::swap(placed_[next[r]], placed_[next[home]++]);
    }
  }
}

void EntryBatch::testRecords(FILE* recordFile, std::int64_t recordFileSize) {
  std::int64_t regions = std::min(recordFileSize / regionSize + 1, maxRegions);
  groupByRegion(regions);
  const DWORD* starts = regionPlaces_.get();
  for (std::int64_t r = 0; r < regions; ++r) {
    DWORD from = starts[r];
    DWORD to = starts[r + 1];
    if (from == to) continue;
    if (to - from < static_cast<DWORD>(wholeRegionFrom)) {
      for (DWORD m = from; m < to; ++m) {
        INT k = placed_[m].entry();
        int length = placed_[m].length();
        BYTE stored[paddedRecord] = {};
        if (platform::readAt(recordFile, placed_[m].offset, stored, static_cast<std::size_t>(length)) !=
            static_cast<std::size_t>(length)) {
          outcomes_[k] = Outcome::unreadable;
          continue;
        }
        test(k, stored, length);
      }
      continue;
    }
    std::int64_t start = r * regionSize;
    std::size_t want = static_cast<std::size_t>(std::min<std::int64_t>(windowSize, recordFileSize - start));
    std::int64_t got = static_cast<std::int64_t>(platform::readAt(recordFile, start, window_.get(), want));
    for (DWORD m = from; m < to; ++m) {
      INT k = placed_[m].entry();
      int length = placed_[m].length();
      std::int64_t at = std::int64_t{placed_[m].offset} - start;
      if (at + length > got) {
        outcomes_[k] = Outcome::unreadable;
        continue;
      }
      test(k, &window_[static_cast<std::size_t>(at)], length);
    }
  }
}
