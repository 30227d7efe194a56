#include "directory/RecordSweep.h"

#include <algorithm>
#include <sys/mman.h>
#include <vector>

#include "directory/DirectoryPass.h"
#include "directory/DirectoryRecord.h"
#include "directory/IndexFile.h"
#include "directory/LittleEndian.h"

static_assert(maxRecordLength < 256 && RecordSweep::maxEntries <= (1 << 24), "an item holds a length and a place");

namespace {

// A stretch of the file is sorted into buckets no larger than this...
constexpr int smallestBucketShift = 12;
// ...and into no more buckets than this, so that writing them stays in the caches.
constexpr std::int64_t mostBuckets = 256;
// The order within a bucket, by this many more bits of the offset.
constexpr int fineBits = 8;
constexpr DWORD fineMask = (1u << fineBits) - 1;
// Entries handed to the tester at once.
constexpr INT testChunk = 512;
constexpr std::size_t largePage = std::size_t{2} << 20;

}  // namespace

// Room for the entries of a sweep in the order of their records, kept from sweep to sweep.
class RecordSweep::Items {
 public:
  ~Items() { release(); }

  SweepItem* forCount(std::size_t n) {
    if (n > capacity_) {
      release();
      // Address space for the longest sweep at once, in large pages where the system gives
      // them: a new stretch of small pages costs a fault per page at its first write, more
      // than the sorting itself. Only what is written is given memory.
      std::size_t wanted = std::max<std::size_t>(n, maxEntries);
      std::size_t bytes = (wanted * sizeof(SweepItem) + largePage - 1) / largePage * largePage;
      void* at = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
      if (at == MAP_FAILED) return nullptr;
      madvise(at, bytes, MADV_HUGEPAGE);
      items_ = static_cast<SweepItem*>(at);
      bytes_ = bytes;
      capacity_ = bytes / sizeof(SweepItem);
    }
    return items_;
  }

 private:
  void release() {
    if (items_ != nullptr) munmap(items_, bytes_);
    items_ = nullptr;
    bytes_ = 0;
    capacity_ = 0;
  }

  SweepItem* items_ = nullptr;
  std::size_t bytes_ = 0;
  std::size_t capacity_ = 0;
};

RecordSweep::RecordSweep() : items_(std::make_unique<Items>()) {}

RecordSweep::~RecordSweep() = default;

namespace {

// Counts made into where each kind's first one goes, in order; the sum of the counts.
INT startsOf(INT* counts, std::size_t n) {
  INT total = 0;
  for (std::size_t k = 0; k < n; ++k) {
    INT c = counts[k];
    counts[k] = total;
    total += c;
  }
  return total;
}

// The tester's outcomes of items[0, n), matching ones written to the stretch's outcomes.
void testInOrder(const PassArea& area, const SweepItem* items, INT n, const SweepTester& tester,
                 EntryOutcome* outcomes) {
  EntryOutcome tested[testChunk];
  for (INT at = 0; at < n; at += testChunk) {
    INT some = std::min(testChunk, n - at);
    tester.testItems(area, items + at, some, tested);
    for (INT k = 0; k < some; ++k) {
      if (tested[k] == EntryOutcome::matching) outcomes[items[at + k].entry()] = EntryOutcome::matching;
    }
  }
}

}  // namespace

void RecordSweep::sweep(const PassArea& area, INT first, INT count, const SweepTester& tester, EntryOutcome* outcomes) {
  count = std::clamp<INT>(count, 0, maxEntries);
  if (count == 0) return;
  int shift = smallestBucketShift;
  while ((area.recordBytes >> shift) >= mostBuckets) ++shift;
  const std::size_t buckets = static_cast<std::size_t>(area.recordBytes >> shift) + 1;
  const BYTE* index = area.index + static_cast<std::size_t>(first) * IndexFile::entrySize;
  auto readable = [&](INT i, DWORD& offset, DWORD& length) {
    const BYTE* entry = index + static_cast<std::size_t>(i) * IndexFile::entrySize;
    offset = readLittleEndian(entry + 4);
    length = readLittleEndian(entry + 8);
    return area.holds(offset, length);
  };

  // First how many entries fall in each bucket, then where the bucket's next one goes.
  std::vector<INT> places(buckets + 1);
  for (INT i = 0; i < count; ++i) {
    DWORD offset = 0;
    DWORD length = 0;
    if (readable(i, offset, length)) {
      outcomes[i] = EntryOutcome::other;
      ++places[offset >> shift];
    } else {
      outcomes[i] = EntryOutcome::unreadable;
    }
  }
  const INT total = startsOf(places.data(), buckets);
  places[buckets] = total;
  // Where each bucket begins, before the scattering moves its place on.
  const std::vector<INT> bucketStart(places);

  SweepItem* items = items_->forCount(static_cast<std::size_t>(total));
  std::vector<SweepItem> inOrder;
  if (items == nullptr) {
    // Without the room to sort them, the entries are tested in index order.
    inOrder.reserve(static_cast<std::size_t>(total));
    for (INT i = 0; i < count; ++i) {
      DWORD offset = 0;
      DWORD length = 0;
      if (readable(i, offset, length)) inOrder.push_back(SweepItem::of(offset, length, i));
    }
    testInOrder(area, inOrder.data(), total, tester, outcomes);
    return;
  }
  for (INT i = 0; i < count; ++i) {
    DWORD offset = 0;
    DWORD length = 0;
    if (readable(i, offset, length)) items[places[offset >> shift]++] = SweepItem::of(offset, length, i);
  }

  // Within a bucket the records are put in the order of their offsets by their next bits, in
  // the cache, so that they are read as they lie.
  const int fineShift = std::max(shift - fineBits, 0);
  std::vector<SweepItem> sorted;
  for (std::size_t b = 0; b < buckets; ++b) {
    const SweepItem* bucket = items + bucketStart[b];
    INT n = bucketStart[b + 1] - bucketStart[b];
    if (n == 0) continue;
    sorted.resize(static_cast<std::size_t>(n));
    INT fine[1 << fineBits] = {};
    for (INT k = 0; k < n; ++k) ++fine[(bucket[k].offset >> fineShift) & fineMask];
    startsOf(fine, std::size(fine));
    for (INT k = 0; k < n; ++k)
      sorted[static_cast<std::size_t>(fine[(bucket[k].offset >> fineShift) & fineMask]++)] = bucket[k];
    testInOrder(area, sorted.data(), n, tester, outcomes);
  }
}
