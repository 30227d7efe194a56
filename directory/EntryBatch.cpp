/*
 * Tests a batch of index entries against the keyword. load reads the entries in chunks, gives each
 * a first outcome and notes the records that need reading; testRecords sorts these by offset and
 * joins neighbours into runs; testRun reads one run into the window and passes each record to
 * test, which settles its outcome. The steps share the outcomes, the placed records and the
 * buffers, so the entries must be read before the records.
 */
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

// Records whose offsets lie close together are read together, up to this many bytes at once;
// a gap wider than readGap ends a read, since copying it would cost more than one more read.
constexpr std::size_t windowSize = 256 * 1024;
constexpr std::int64_t readGap = 8 * 1024;
// Records are deciphered in whole blocks of 16 bytes, so every buffer that holds one has room
// for the last block.
constexpr int paddedRecord = RecordKey::paddedStreamLength;
static_assert(paddedRecord >= (maxRecordLength + 15) / 16 * 16);
// A single record fits the window, so testRecords can start each run without checking its first
// record.
static_assert(windowSize >= static_cast<std::size_t>(maxRecordLength));
// Index entries are read in chunks of this many.
constexpr INT chunkEntries = 4096;

}  // namespace

// The window has paddedRecord bytes beyond windowSize because a record that ends at the window's
// end is still deciphered to the end of its last block. It starts zeroed, so those bytes hold a
// defined value.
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
  // A negative count becomes 0 and a large one maxEntries, which keeps every index into outcomes_
  // and placed_ inside its array.
  count_ = std::clamp(count, INT{0}, maxEntries);
  std::int64_t recordFileSize = std::max<std::int64_t>(platform::fileSize(recordFile), 0);
  readEntries(indexFile, recordFileSize);
  testRecords(recordFile);
}

void EntryBatch::readEntries(FILE* indexFile, std::int64_t recordFileSize) {
  placedCount_ = 0;
  for (INT done = 0; done < count_; done += chunkEntries) {
    INT want = std::min(chunkEntries, count_ - done);
    std::size_t got = platform::readAt(indexFile, (std::int64_t{first_} + done) * IndexFile::entrySize, chunk_.get(),
                                       static_cast<std::size_t>(want) * IndexFile::entrySize);
    // After a short read only the entries that arrived whole are decoded; the rest of the chunk
    // stays unreadable.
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
      // Entry 5 with length 100 is packed as 5 * 256 + 100 = 1380. The length must fit in the low
      // byte, or it would change the entry number.
      placed_[placedCount_++] = {offset, static_cast<DWORD>(k) << 8 | length};
    }
  }
}

void EntryBatch::test(INT k, const BYTE* stored, int length) {
  using Block = std::uint64_t;
  BYTE plain[paddedRecord];
  // Rounds up to whole blocks: 20 bytes become 32. The key stream starts anew at each record, so
  // records can be deciphered in any order.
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
  // mayMatch also sees the padding after the record, so its yes is only a first filter;
  // matchesPlain decides on the record's own length.
  bool matching = matcher_.mayMatch(plain, blocked) && matcher_.matchesPlain(plain, length);
  outcomes_[k] = matching ? Outcome::matching : Outcome::other;
}

void EntryBatch::testRecords(FILE* recordFile) {
  Placed* placed = placed_.get();
  auto byOffset = [](const Placed& a, const Placed& b) { return a.offset < b.offset; };
  if (!std::is_sorted(placed, placed + placedCount_, byOffset)) std::sort(placed, placed + placedCount_, byOffset);
  INT from = 0;
  while (from < placedCount_) {
    std::int64_t start = placed[from].offset;
    std::int64_t end = start + placed[from].length();
    INT to = from + 1;
    for (; to < placedCount_; ++to) {
      std::int64_t at = placed[to].offset;
      std::int64_t recordEnd = at + placed[to].length();
      // With a run ending at 1000, a record at 9192 still joins it and one at 9193 starts the
      // next.
      if (at > end + readGap || recordEnd - start > static_cast<std::int64_t>(windowSize)) break;
      // Records may overlap or lie inside one another, so the end must not move back.
      end = std::max(end, recordEnd);
    }
    testRun(recordFile, from, to, end);
    from = to;
  }
}

void EntryBatch::testRun(FILE* recordFile, INT from, INT to, std::int64_t end) {
  std::int64_t start = placed_[from].offset;
  std::size_t want = static_cast<std::size_t>(end - start);
  std::int64_t got = static_cast<std::int64_t>(platform::readAt(recordFile, start, window_.get(), want));
  for (INT m = from; m < to; ++m) {
    INT k = placed_[m].entry();
    int length = placed_[m].length();
    std::int64_t at = std::int64_t{placed_[m].offset} - start;
    // A short read costs only the records that it cuts off; those before the cut are still tested.
    if (at + length > got) {
      outcomes_[k] = Outcome::unreadable;
      continue;
    }
    test(k, &window_[static_cast<std::size_t>(at)], length);
  }
}
