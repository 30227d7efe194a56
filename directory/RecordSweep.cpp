#include "directory/RecordSweep.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <sys/mman.h>
#include <system_error>
#include <thread>
#include <vector>

#include "directory/DirectoryPass.h"
#include "directory/DirectoryRecord.h"
#include "directory/IndexFile.h"
#include "directory/LittleEndian.h"
#include "directory/SearchMatcher.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

static_assert(maxRecordLength < 256 && RecordSweep::maxEntries <= (1 << 24), "an item holds a length and a place");

namespace {

// A stretch of the file is sorted into buckets no larger than this...
constexpr int smallestBucketShift = 12;
// ...and into no more buckets than this, so that writing them stays in the caches.
constexpr std::int64_t mostBuckets = 256;
// The order within a bucket, by this many more bits of the offset as a sweep goes...
constexpr int fineBits = 8;
// ...and down to the cache line for an order that is kept.
constexpr int lineShift = 6;
// Entries handed to the tester at once.
constexpr INT testChunk = 512;
// Items of an order that a thread claims at once.
constexpr INT orderedPiece = 1 << 15;

}  // namespace

// Room for the entries of a sweep in the order of their records, kept from sweep to sweep.
class RecordSweep::Items {
 public:
  ~Items() { release(); }

  SweepItem* forCount(std::size_t n) {
    if (n > capacity_) {
      release();
      // Address space for the longest sweep at once; only what is written is given memory.
      std::size_t wanted = std::max<std::size_t>(n, maxEntries);
      std::size_t bytes = wanted * sizeof(SweepItem);
      void* at = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
      if (at == MAP_FAILED) return nullptr;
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
    tester.testItems(area, items + at, some, n - at, tested);
    for (INT k = 0; k < some; ++k) {
      if (tested[k] == EntryOutcome::matching) outcomes[items[at + k].entry()] = EntryOutcome::matching;
    }
  }
}

}  // namespace

template <class Unreadable, class Bucket>
bool RecordSweep::sortByRecord(const PassArea& area, INT first, INT count, bool fine, Unreadable unreadable,
                               Bucket bucket) {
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
    if (readable(i, offset, length)) ++places[offset >> shift];
    else unreadable(i);
  }
  const INT total = startsOf(places.data(), buckets);
  places[buckets] = total;
  // Where each bucket begins, before the scattering moves its place on.
  const std::vector<INT> bucketStart(places);

  SweepItem* items = items_->forCount(static_cast<std::size_t>(total));
  if (items == nullptr) return false;
  for (INT i = 0; i < count; ++i) {
    DWORD offset = 0;
    DWORD length = 0;
    if (readable(i, offset, length)) items[places[offset >> shift]++] = SweepItem::of(offset, length, i);
  }

  // Within a bucket the records are put in the order of their offsets by their next bits, in
  // the cache, so that they are read as they lie.
  const int fineShift = fine ? std::min(shift, lineShift) : std::max(shift - fineBits, 0);
  const DWORD fineMask = (DWORD{1} << (shift - fineShift)) - 1;
  std::vector<SweepItem> sorted;
  std::vector<INT> cells(std::size_t{fineMask} + 1);
  for (std::size_t b = 0; b < buckets; ++b) {
    const SweepItem* from = items + bucketStart[b];
    INT n = bucketStart[b + 1] - bucketStart[b];
    if (n == 0) continue;
    sorted.resize(static_cast<std::size_t>(n));
    std::fill(cells.begin(), cells.end(), 0);
    for (INT k = 0; k < n; ++k) ++cells[(from[k].offset >> fineShift) & fineMask];
    startsOf(cells.data(), cells.size());
    for (INT k = 0; k < n; ++k)
      sorted[static_cast<std::size_t>(cells[(from[k].offset >> fineShift) & fineMask]++)] = from[k];
    bucket(sorted.data(), n);
  }
  return true;
}

void RecordSweep::sweep(const PassArea& area, INT first, INT count, const SweepTester& tester, EntryOutcome* outcomes) {
  count = std::clamp<INT>(count, 0, maxEntries);
  if (count == 0) return;
  std::fill(outcomes, outcomes + count, EntryOutcome::other);
  auto unreadable = [&](INT i) { outcomes[i] = EntryOutcome::unreadable; };
  auto test = [&](const SweepItem* items, INT n) { testInOrder(area, items, n, tester, outcomes); };
  if (sortByRecord(area, first, count, false, unreadable, test)) return;
  // Without the room to sort them, the entries that the count found readable are tested in
  // index order.
  std::vector<SweepItem> inOrder;
  inOrder.reserve(static_cast<std::size_t>(count));
  const BYTE* index = area.index + static_cast<std::size_t>(first) * IndexFile::entrySize;
  for (INT i = 0; i < count; ++i) {
    if (outcomes[i] == EntryOutcome::unreadable) continue;
    const BYTE* entry = index + static_cast<std::size_t>(i) * IndexFile::entrySize;
    inOrder.push_back(SweepItem::of(readLittleEndian(entry + 4), readLittleEndian(entry + 8), i));
  }
  testInOrder(area, inOrder.data(), static_cast<INT>(inOrder.size()), tester, outcomes);
}

bool RecordSweep::orderOf(const PassArea& area, std::vector<SweepItem>& items, std::vector<DWORD>& unreadable) {
  items.clear();
  unreadable.clear();
  if (area.entryCount <= 0 || area.entryCount > maxOrderEntries) return false;
  items.reserve(static_cast<std::size_t>(area.entryCount));
  return sortByRecord(
      area, 0, area.entryCount, true, [&](INT i) { unreadable.push_back(static_cast<DWORD>(i)); },
      [&](const SweepItem* sorted, INT n) { items.insert(items.end(), sorted, sorted + n); });
}

namespace {

constexpr std::uint64_t sumFactor = 0x9E3779B97F4A7C15ull;

std::uint64_t sumOfEach(const SweepItem* items, INT n) {
  std::uint64_t sum = 0;
  for (INT k = 0; k < n; ++k) {
    std::uint64_t z = (std::uint64_t{items[k].offset} | std::uint64_t{items[k].lengthAndEntry} << 32) * sumFactor;
    sum += z ^ (z >> 32);
  }
  return sum;
}

#if defined(__x86_64__)
// The same sum four items a step: an item is the 64-bit word of its two halves (little-endian),
// and the product's low 64 bits are made from 32-bit products, which AVX2 has.
__attribute__((target("avx2"))) std::uint64_t sumOfFours(const SweepItem* items, INT n) {
  static_assert(sizeof(SweepItem) == 8, "an item is one 64-bit word");
  const __m256i factor = _mm256_set1_epi64x(static_cast<long long>(sumFactor));
  const __m256i factorHigh = _mm256_srli_epi64(factor, 32);
  __m256i sums = _mm256_setzero_si256();
  INT k = 0;
  for (; k + 4 <= n; k += 4) {
    __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(items + k));
    __m256i cross = _mm256_add_epi64(_mm256_mul_epu32(_mm256_srli_epi64(x, 32), factor), _mm256_mul_epu32(x, factorHigh));
    __m256i z = _mm256_add_epi64(_mm256_mul_epu32(x, factor), _mm256_slli_epi64(cross, 32));
    sums = _mm256_add_epi64(sums, _mm256_xor_si256(z, _mm256_srli_epi64(z, 32)));
  }
  alignas(32) std::uint64_t lanes[4];
  _mm256_store_si256(reinterpret_cast<__m256i*>(lanes), sums);
  return lanes[0] + lanes[1] + lanes[2] + lanes[3] + sumOfEach(items + k, n - k);
}
#endif

}  // namespace

std::uint64_t RecordSweep::sumOf(const SweepItem* items, INT n) {
#if defined(__x86_64__)
  if (SearchMatcher::wideCompares()) return sumOfFours(items, n);
#endif
  return sumOfEach(items, n);
}

namespace {

// Tests items [from, to) of order, setting the bits of matching entries within the stretch;
// their sum.
std::uint64_t testOrdered(const PassArea& area, const SweptOrder& order, INT from, INT to, DWORD low, DWORD span,
                          const SweepTester& tester, std::uint64_t* matching) {
  EntryOutcome tested[testChunk];
  SweepItem chosen[testChunk];
  std::uint64_t sum = 0;
  // following: the items from items on that lie in memory, the next chunk's among them, so
  // that the records at the start of each chunk are on their way as the others are.
  auto mark = [&](const SweepItem* items, INT n, INT following) {
    tester.testItems(area, items, n, following, tested);
    // Most chunks hold no match: looked for at once, not outcome by outcome.
    if (std::memchr(tested, static_cast<int>(EntryOutcome::matching), static_cast<std::size_t>(n)) == nullptr) return;
    for (INT k = 0; k < n; ++k) {
      if (tested[k] != EntryOutcome::matching) continue;
      DWORD place = static_cast<DWORD>(items[k].entry()) - low;
      if (place < span) std::atomic_ref(matching[place / 64]).fetch_or(std::uint64_t{1} << (place % 64));
    }
  };
  const bool most = std::int64_t{span} * 2 >= order.count;
  for (INT at = from; at < to; at += testChunk) {
    INT some = std::min(testChunk, to - at);
    const SweepItem* items = order.items + at;
    if (most) {
      // A stretch of most of the area: every item is tested and the outcomes outside the
      // stretch dropped, cheaper than picking out the few.
      mark(items, some, order.count - at);
    } else {
      INT n = 0;
      for (INT k = 0; k < some; ++k) {
        // Without a branch: a short stretch takes few of the items, scattered over the file.
        chosen[n] = items[k];
        n += static_cast<DWORD>(items[k].entry()) - low < span ? 1 : 0;
      }
      if (n > 0) mark(chosen, n, n);
    }
    // Summed once read for the test: summed first, the items were read on their own, a page
    // of them at a time.
    sum += RecordSweep::sumOf(items, some);
  }
  return sum;
}

}  // namespace

bool RecordSweep::sweepOrdered(const PassArea& area, const SweptOrder& order, INT first, INT count,
                               const SweepTester& tester, std::vector<std::uint64_t>& matching, int threads) {
  matching.assign(static_cast<std::size_t>(std::max<INT>(count, 0) + 63) / 64, 0);
  const DWORD low = static_cast<DWORD>(first);
  const DWORD span = static_cast<DWORD>(std::max<INT>(count, 0));
  // The threads take the order a piece at a time, each piece a stretch of the record file:
  // pieces of the file cost unlike times (the page cache may hold them unlike).
  const INT parts = std::clamp<INT>(threads, 1, std::max<INT>(order.count / orderedPiece, 1));
  std::vector<std::uint64_t> sums(static_cast<std::size_t>(parts));
  std::atomic<INT> claimed{0};
  auto part = [&](INT p) {
    std::uint64_t sum = 0;
    for (;;) {
      const INT from = claimed.fetch_add(orderedPiece, std::memory_order_relaxed);
      if (from >= order.count) break;
      sum += testOrdered(area, order, from, from + std::min(order.count - from, orderedPiece), low, span, tester,
                         matching.data());
    }
    sums[static_cast<std::size_t>(p)] = sum;
  };
  std::vector<std::thread> helpers;
  for (INT p = 1; p < parts; ++p) {
    try {
      helpers.emplace_back(part, p);
    } catch (const std::system_error&) {
      // The pieces no thread takes, the caller does.
      break;
    }
  }
  part(0);
  for (std::thread& helper : helpers) helper.join();
  std::uint64_t sum = 0;
  for (std::uint64_t s : sums) sum += s;
  return sum == order.itemSum;
}
