#include "directory/DirectoryPass.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <pthread.h>
#include <vector>

#include "directory/DirectoryRecord.h"
#include "directory/IndexFile.h"
#include "directory/LittleEndian.h"
#include "directory/RecordKey.h"
#include "directory/RecordOrder.h"
#include "directory/RecordSweep.h"
#include "directory/SearchMatcher.h"
#include "directory/SubscriberRecord.h"
#include "directory/UsableCores.h"

namespace {

// The first blocks are small and tested by the caller's thread, so that a page that fills
// early costs little and starts no thread.
constexpr INT inlineSizes[] = {32, 256, 2048};
constexpr int maxThreads = 64;
constexpr INT prefetchAhead = 16;
// Blocks in flight per thread: enough that no thread waits for the caller's walk.
constexpr int slotsPerThread = 4;
// The threads' first blocks are shorter, so that a page that fills soon after the first blocks
// has its outcomes soon; and a thread sees that the pass has ended between stretches of a block
// this long.
constexpr INT firstThreadBlock = 2048;
// The shortest first stretch of a sweep where the area's order is kept.
constexpr INT orderedFirstStretch = 1 << 14;
// Records at the start of an area's order tested to tell how often the keyword matches.
constexpr INT orderSample = 1 << 12;
// A testing thread needs a few hundred bytes of stack. Small stacks fit the C library's cache of
// stacks, so that the threads of a pass are not each given and taken a mapping of 8 MB.
constexpr std::size_t threadStack = 512 * 1024;
// Records are deciphered in whole blocks of 16 bytes.
constexpr int paddedRecord = RecordKey::paddedStreamLength;
static_assert(paddedRecord >= (maxRecordLength + 15) / 16 * 16);

PassTuning currentTuning;

// Bits [0, n) of a word, n from 0 to 64.
constexpr std::uint64_t lowBits(DWORD n) { return n >= 64 ? ~0ull : (std::uint64_t{1} << n) - 1; }

// Whether the 128 bits low, high (bit p of high is bit 64 + p) hold one at from or above.
constexpr bool anyFrom(std::uint64_t low, std::uint64_t high, int from) {
  if (from >= 128) return false;
  if (from >= 64) return (high >> (from - 64)) != 0;
  return (low >> from) != 0 || high != 0;
}

}  // namespace

PassTuning passTuning() { return currentTuning; }

void setPassTuning(const PassTuning& tuning) { currentTuning = tuning; }

class DirectoryPass::Run final : public SweepTester {
  struct Plan {
    int area;
    INT first;
    INT count;
  };
  struct Slot {
    std::unique_ptr<EntryOutcome[]> outcomes;
    Plan plan{};
    std::uint64_t sequence = 0;
    bool ready = false;
  };

 public:
  Run(const SearchMatcher& matcher, const RecordKey& key, std::span<const PassArea> areas, int area, INT first)
      : matcher_(matcher), key_(key), areas_(areas), tuning_(currentTuning), planArea_(area),
        planEntry_(std::max<INT>(first, 0)) {
    matcher_.encipherQuickTest(key.stream());
    tuning_.blockEntries = std::max<INT>(tuning_.blockEntries, 1);
    skipEndedAreas();
  }

  ~Run() {
    {
      std::lock_guard lock(mutex_);
      stopping_.store(true, std::memory_order_relaxed);
    }
    slotFreed_.notify_all();
    for (pthread_t t : threads_) pthread_join(t, nullptr);
  }

  bool next(OutcomeBlock& block) {
    if (sweep_) return nextSwept(block);
    if (restOrdered_) {
      if (serveSwept(block)) return true;
      restOrdered_ = false;
      startThreadsWhenWorthIt();
      if (restOrdered_) return next(block);
    }
    if (threads_.empty()) {
      if (sampling_ && (inlineBlocks_ == static_cast<int>(std::size(inlineSizes)) ||
                        (readsAnywhere() && !fillsWithNextInlineBlock()))) {
        orderQuickTest();
        if (!sweepWhenWorthIt()) startThreadsWhenWorthIt();
        if (sweep_) return nextSwept(block);
        if (restOrdered_) return next(block);
      }
      if (threads_.empty()) return nextInline(block);
    }
    return nextFromThreads(block);
  }

  void expectMatches(INT matches) { expectedMatches_ = matches; }

 private:
  void test(const Plan& plan, EntryOutcome* outcomes) const {
    testAll(IndexEntries{areas_[static_cast<std::size_t>(plan.area)], plan.first, plan.count}, plan.count, outcomes);
  }

  void testItems(const PassArea& area, const SweepItem* items, INT n, INT following,
                 EntryOutcome* outcomes) const override {
    testAll(SweptEntries{area, items, following}, n, outcomes);
  }

#if defined(__x86_64__)
  // Where 64 stored bytes hold a needle byte, one bit per byte.
  template <int count>
  __attribute__((target("avx2"))) static std::uint64_t screenMask(const BYTE* stored, const __m256i* low,
                                                                  const __m256i* high) {
    __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(stored));
    __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(stored + 32));
    __m256i foundLow = _mm256_cmpeq_epi8(a, low[0]);
    __m256i foundHigh = _mm256_cmpeq_epi8(b, high[0]);
    for (int c = 1; c < count; ++c) {
      foundLow = _mm256_or_si256(foundLow, _mm256_cmpeq_epi8(a, low[c]));
      foundHigh = _mm256_or_si256(foundHigh, _mm256_cmpeq_epi8(b, high[c]));
    }
    return std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(foundLow))} |
           std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(foundHigh))} << 32;
  }

#endif

  // What the entries' tests read of their area, held by value: the outcomes they write are
  // bytes, which could be any object's as far as the compiler knows, and fields read through
  // the area would be read again after every outcome.
  struct AreaBytes {
    AreaBytes(const PassArea& area, INT following)
        : area(area), records(area.records), recordBytes(area.recordBytes), following(following) {}
    const PassArea& area;
    const BYTE* records;
    std::int64_t recordBytes;
    INT following;  // entries from the first whose records may be asked for ahead
    // Where the record at offset begins, when at least a cache line of it lies in the file.
    const BYTE* recordAt(DWORD offset) const { return std::int64_t{offset} + 64 < recordBytes ? records + offset : nullptr; }
  };
  // Entries in index order, as the index gives them.
  struct IndexEntries : AreaBytes {
    IndexEntries(const PassArea& area, INT first, INT following)
        : AreaBytes(area, following), entries(area.index + static_cast<std::size_t>(first) * IndexFile::entrySize) {}
    const BYTE* entries;  // the first one's
    void at(INT k, DWORD& offset, DWORD& length) const {
      const BYTE* e = entries + static_cast<std::size_t>(k) * IndexFile::entrySize;
      offset = readLittleEndian(e + 4);
      length = readLittleEndian(e + 8);
    }
    const BYTE* ahead(INT k) const {
      return recordAt(readLittleEndian(entries + static_cast<std::size_t>(k) * IndexFile::entrySize + 4));
    }
  };
  // Entries in the order of their records, as a sweep gives them. Their records are asked for
  // ahead even where they lie one after the other: the processor's own read-ahead alone left a
  // pass over a large file in the order kept waiting on them (about a fifth of its time).
  struct SweptEntries : AreaBytes {
    SweptEntries(const PassArea& area, const SweepItem* items, INT following)
        : AreaBytes(area, following), items(items) {}
    const SweepItem* items;
    void at(INT k, DWORD& offset, DWORD& length) const {
      offset = items[k].offset;
      length = items[k].length();
    }
    const BYTE* ahead(INT k) const { return recordAt(items[k].offset); }
  };

  template <class Entries>
  void testAll(const Entries& entries, INT n, EntryOutcome* outcomes) const {
#if defined(__x86_64__)
    switch (screened_ ? screen_.count : 0) {
      case 1: return testScreened<1>(entries, n, outcomes);
      case 2: return testScreened<2>(entries, n, outcomes);
      case 3: return testScreened<3>(entries, n, outcomes);
      case 4: return testScreened<4>(entries, n, outcomes);
      default: break;
    }
#endif
    for (INT k = 0; k < n; ++k) {
      if (k + prefetchAhead < entries.following) prefetchRecord(entries.ahead(k + prefetchAhead));
      DWORD offset = 0;
      DWORD length = 0;
      entries.at(k, offset, length);
      outcomes[k] = outcomeOf(entries.area, offset, length);
    }
  }

  static void prefetchRecord(const BYTE* record) {
    if (record == nullptr) return;
    __builtin_prefetch(record);
    __builtin_prefetch(record + 64);
  }

#if defined(__x86_64__)
  // Most records fit in 64 or 128 bytes and hold no byte of the quick test's first position
  // where it could lie: they are turned away here, 32 bytes a compare, with the needles in
  // registers; the others take the whole test.
  template <int count, class Entries>
  __attribute__((target("avx2"))) void testScreened(const Entries& given, INT n, EntryOutcome* outcomes) const {
    const Entries entries = given;
    __m256i low[count];
    __m256i high[count];
    __m256i secondLow[count];
    __m256i secondHigh[count];
    for (int c = 0; c < count; ++c) {
      low[c] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(screen_.rows[c]));
      high[c] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(screen_.rows[c] + 32));
      secondLow[c] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(screen_.rows[c] + 64));
      secondHigh[c] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(screen_.rows[c] + 96));
    }
    const int shift = screen_.offset;
    const BYTE* const records = entries.records;
    const std::int64_t wholeBefore = entries.recordBytes - 64;
    for (INT k = 0; k < n; ++k) {
      // Records of a file in another order lie anywhere: their memory is asked for ahead, so
      // that several are on their way at once.
      if (k + prefetchAhead < entries.following) prefetchRecord(entries.ahead(k + prefetchAhead));
      DWORD offset = 0;
      DWORD length = 0;
      entries.at(k, offset, length);
      if (length <= 64 && std::int64_t{offset} <= wholeBefore) {
        // The bytes after the record are another's: a keyword byte found there is none.
        std::uint64_t found = screenMask<count>(records + offset, low, high) & lowBits(length);
        if (!anyFrom(found, 0, shift)) {
          outcomes[k] = EntryOutcome::other;
          continue;
        }
      } else if (length <= 128 && std::int64_t{offset} + 64 <= wholeBefore) {
        const BYTE* stored = records + offset;
        std::uint64_t first = screenMask<count>(stored, low, high);
        std::uint64_t second = screenMask<count>(stored + 64, secondLow, secondHigh) & lowBits(length - 64);
        if (!anyFrom(first, second, shift)) {
          outcomes[k] = EntryOutcome::other;
          continue;
        }
      }
      outcomes[k] = outcomeOf(entries.area, offset, length);
    }
  }
#endif

  void skipEndedAreas() {
    while (planArea_ >= 0 && planArea_ < static_cast<int>(areas_.size()) &&
           planEntry_ >= areas_[static_cast<std::size_t>(planArea_)].entryCount) {
      ++planArea_;
      planEntry_ = 0;
    }
  }

  // The next block of at most size entries, within one area; false at the end of the pass.
  bool planNext(INT size, Plan& plan) {
    if (planArea_ < 0 || planArea_ >= static_cast<int>(areas_.size())) return false;
    INT left = areas_[static_cast<std::size_t>(planArea_)].entryCount - planEntry_;
    plan = {planArea_, planEntry_, std::min(size, left)};
    planEntry_ += plan.count;
    skipEndedAreas();
    return true;
  }

  std::int64_t entriesLeft() const {
    if (planArea_ < 0) return 0;
    std::int64_t left = 0;
    for (std::size_t a = static_cast<std::size_t>(planArea_); a < areas_.size(); ++a) left += areas_[a].entryCount;
    return left - planEntry_;
  }

  bool nextInline(OutcomeBlock& block) {
    INT size = inlineBlocks_ < static_cast<int>(std::size(inlineSizes)) ? inlineSizes[inlineBlocks_]
                                                                         : tuning_.blockEntries;
    Plan plan{};
    if (!planNext(size, plan)) return false;
    if (inlineBlocks_ < static_cast<int>(std::size(inlineSizes))) ++inlineBlocks_;
    EntryOutcome* outcomes = callersOutcomes(plan.count);
    if (sampling_) countRecordOrder(plan);
    test(plan, outcomes);
    if (sampling_) sampledMatches_ += std::count(outcomes, outcomes + plan.count, EntryOutcome::matching);
    block = {plan.area, plan.first, plan.count, outcomes};
    return true;
  }

  // Room for count outcomes that the caller's thread tests, of a block or of a sweep's stretch;
  // the caller is done with the last block it was given when it asks for the next.
  EntryOutcome* callersOutcomes(INT count) {
    if (inlineCapacity_ < count) {
      inline_.reset(new EntryOutcome[static_cast<std::size_t>(count)]);
      inlineCapacity_ = count;
    }
    return inline_.get();
  }

  // Records of a file in another order are read a page fault and a cache miss each by the
  // caller's thread alone while the first blocks are sampled: such a file is sampled less.
  bool readsAnywhere() const { return inlineBlocks_ >= 2 && recordsOutOfOrder(); }

  // Whether the matches of the first blocks say that the page fills within the next one: it is
  // cheaper tested here than by threads that start for it.
  bool fillsWithNextInlineBlock() const {
    if (sampledMatches_ == 0 || expectedMatches_ <= 0 || inlineBlocks_ >= static_cast<int>(std::size(inlineSizes)))
      return false;
    const std::int64_t reach = sampledRecords_ + inlineSizes[inlineBlocks_];
    return std::int64_t{expectedMatches_} * sampledRecords_ <= sampledMatches_ * reach;
  }

  // Whether fewer than half the entries sampled have their record right after the one before's.
  bool recordsOutOfOrder() const { return followingRecords_ * 2 < sampledRecords_; }

  // How many of the first entries have their record right after the one before's: a file in
  // index order (as the directory writer lays it) is read best as it lies.
  void countRecordOrder(const Plan& plan) {
    const PassArea& area = areas_[static_cast<std::size_t>(plan.area)];
    for (INT k = 0; k < plan.count; ++k) {
      const BYTE* entry = area.index + static_cast<std::size_t>(plan.first + k) * IndexFile::entrySize;
      std::int64_t offset = readLittleEndian(entry + 4);
      if (offset == previousEnd_) ++followingRecords_;
      previousEnd_ = offset + readLittleEndian(entry + 8);
      ++sampledRecords_;
    }
  }

  // On one core, a long rest of the pass over a file in another order is swept in the order of
  // the records, in stretches that grow as the pass goes on, so that a page that fills early
  // pays little. Several threads each reading records anywhere in the file do better than
  // sorting them (and than sharing an order: the listing would wait for the whole of it).
  bool sweepWhenWorthIt() {
    std::int64_t left = entriesLeft();
    if (left < tuning_.parallelFrom || left == 0 || !recordsOutOfOrder()) return false;
    int wanted = tuning_.threads > 0 ? tuning_.threads : usableCores();
    if (wanted > 1) return false;
    sweep_ = std::make_unique<RecordSweep>();
    // Where the area's order is kept, the rest after the first stretch costs about one pass in
    // file order, and records sorted as the sweep goes cost several times that: its first
    // stretch is shorter. Even a short one reads records all over the file, which costs about
    // what mapping the file whole does: where the page is unlikely to fill before half of the
    // rest, there is none, and the rest is one stretch in the order kept.
    const PassArea& area = areas_[static_cast<std::size_t>(planArea_)];
    const bool orderable = orderKept(area);
    if (orderable && fillsLate(area)) {
      stretch_ = INT32_MAX;
      return true;
    }
    const std::int64_t least = orderable ? std::min<INT>(tuning_.parallelFrom, orderedFirstStretch) : tuning_.parallelFrom;
    stretch_ = static_cast<INT>(
        std::clamp<std::int64_t>(std::max(least, left / (orderable ? 64 : 16)), 1, RecordSweep::maxEntries));
    return true;
  }

  bool nextSwept(OutcomeBlock& block) {
    if (sweptServed_ >= swept_.count) {
      if (planArea_ < 0 || planArea_ >= static_cast<int>(areas_.size())) return false;
      const PassArea& area = areas_[static_cast<std::size_t>(planArea_)];
      // An order's stretch costs a look at every item of the area: a short stretch is sorted as
      // the sweep goes, and the rest of the area after it is one stretch. Without an order, a
      // stretch is at most what one sweep sorts.
      const bool orderable = orderKept(area);
      const INT wanted = std::min(stretch_, area.entryCount - planEntry_);
      const bool ordered = orderable && std::int64_t{wanted} * 2 >= order_.count;
      Plan plan{};
      if (!planNext(ordered ? wanted : std::min(wanted, RecordSweep::maxEntries), plan)) return false;
      if (ordered) {
        // A damaged order read back: the stretch again, with the order made anew.
        if (!sweepOrderedStretch(area, plan, 1)) return nextSwept(block);
      } else {
        sweep_->sweep(area, plan.first, plan.count, *this, callersOutcomes(plan.count));
        ordered_ = false;
        swept_ = plan;
        sweptServed_ = 0;
      }
      stretch_ = orderable ? INT32_MAX
                           : static_cast<INT>(std::min<std::int64_t>(std::int64_t{stretch_} * 4, RecordSweep::maxEntries));
    }
    return serveSwept(block);
  }

  // Whether the area's order is kept (then in order_), read back or made now.
  bool orderKept(const PassArea& area) { return area.order != nullptr && area.order->order(area, order_); }

  // Tests the stretch plan of area in the order kept, on threads threads, and serves it next;
  // false when the order turns out damaged: it is dropped, to be made anew, and the stretch is
  // planned again.
  bool sweepOrderedStretch(const PassArea& area, const Plan& plan, int threads) {
    if (!RecordSweep::sweepOrdered(area, order_, plan.first, plan.count, *this, matchingBits_, threads)) {
      area.order->reject();
      planArea_ = plan.area;
      planEntry_ = plan.first;
      return false;
    }
    unreadableAt_ = std::lower_bound(order_.unreadable, order_.unreadable + order_.unreadableCount,
                                     static_cast<DWORD>(plan.first));
    ordered_ = true;
    swept_ = plan;
    sweptServed_ = 0;
    return true;
  }

  // The next block of the stretch swept; false once it has all been served.
  bool serveSwept(OutcomeBlock& block) {
    if (sweptServed_ >= swept_.count) return false;
    INT n = std::min(tuning_.blockEntries, swept_.count - sweptServed_);
    bool quiet = false;
    const EntryOutcome* outcomes = ordered_ ? orderedOutcomes(sweptServed_, n, quiet) : inline_.get() + sweptServed_;
    block = {swept_.area, swept_.first + sweptServed_, n, outcomes, quiet};
    sweptServed_ += n;
    return true;
  }

  // The outcomes of n entries of the ordered stretch from its place at on.
  const EntryOutcome* orderedOutcomes(INT at, INT n, bool& quiet) {
    const DWORD first = static_cast<DWORD>(swept_.first + at);
    const DWORD* end = order_.unreadable + order_.unreadableCount;
    while (unreadableAt_ < end && *unreadableAt_ < first) ++unreadableAt_;
    quiet = (unreadableAt_ == end || *unreadableAt_ - first >= static_cast<DWORD>(n)) && !anyMatchingBit(at, n);
    if (quiet) {
      // Most blocks of a rare keyword: one buffer of others serves them all.
      if (static_cast<INT>(others_.size()) < n) others_.assign(static_cast<std::size_t>(n), EntryOutcome::other);
      return others_.data();
    }
    EntryOutcome* outcomes = callersOutcomes(n);
    std::fill(outcomes, outcomes + n, EntryOutcome::other);
    for (; unreadableAt_ < end && *unreadableAt_ - first < static_cast<DWORD>(n); ++unreadableAt_)
      outcomes[*unreadableAt_ - first] = EntryOutcome::unreadable;
    for (INT k = 0; k < n;) {
      const INT place = at + k;
      std::uint64_t bits = matchingBits_[static_cast<std::size_t>(place) / 64] >> (place % 64);
      if (bits == 0) {
        k += 64 - place % 64;
        continue;
      }
      if (bits & 1) outcomes[k] = EntryOutcome::matching;
      ++k;
    }
    return outcomes;
  }

  // Whether any of places [at, at + n) of the stretch swept matches.
  bool anyMatchingBit(INT at, INT n) const {
    for (INT place = at; place < at + n;) {
      const std::uint64_t word = matchingBits_[static_cast<std::size_t>(place) / 64];
      const int from = place % 64;
      const int upTo = static_cast<int>(std::min<INT>(64, from + (at + n - place)));
      const std::uint64_t below = upTo == 64 ? ~0ull : (std::uint64_t{1} << upTo) - 1;
      if (word & below & ~((std::uint64_t{1} << from) - 1)) return true;
      place += upTo - from;
    }
    return false;
  }

  // The positions of the quick test that the records seen so far held least often go first.
  void orderQuickTest() {
    sampling_ = false;
    int order[SearchMatcher::filterPositions];
    int n = matcher_.filterCount();
    for (int f = 0; f < n; ++f) order[f] = f;
    std::stable_sort(order, order + n, [&](int a, int b) { return presence_[a] < presence_[b]; });
    matcher_.orderFilters(order);
#if defined(__x86_64__)
    screened_ = SearchMatcher::wideCompares() && matcher_.encipheredScreen(screen_);
#endif
  }

  void startThreadsWhenWorthIt() {
    int cores = usableCores();
    int wanted = tuning_.threads > 0 ? tuning_.threads : cores;
    std::int64_t left = entriesLeft();
    if (wanted < 2 || left < tuning_.parallelFrom) return;
    // An order found damaged is made anew at once.
    for (int attempt = 0; attempt < 2 && restInOrderWorthIt(); ++attempt) {
      if (testRestOrdered(std::min(wanted, maxThreads))) return;
    }
    std::int64_t blocks = (left + tuning_.blockEntries - 1) / tuning_.blockEntries;
    int count = static_cast<int>(std::min<std::int64_t>({wanted, blocks, maxThreads}));
    if (count < 2) return;
    slots_.resize(static_cast<std::size_t>(count * slotsPerThread));
    shortBlocks_ = static_cast<std::uint64_t>(count);
    for (Slot& s : slots_) s.outcomes.reset(new EntryOutcome[static_cast<std::size_t>(tuning_.blockEntries)]);
    threads_.reserve(static_cast<std::size_t>(count));
    // A thread that cannot be started leaves the work to those that could, or to the caller.
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0) return;
    pthread_attr_setstacksize(&attributes, threadStack);
    for (int t = 0; t < count; ++t) {
      pthread_t id;
      if (pthread_create(&id, &attributes, &Run::workOf, this) != 0) break;
      threads_.push_back(id);
    }
    pthread_attr_destroy(&attributes);
  }

  // The rest of a large area whose records lie in another order than the index, and whose
  // order is kept, is tested on every core as its records lie, each thread pieces of the file,
  // where the page is unlikely to fill before half of it: threads reading records anywhere pay
  // a cache miss and an address translation for each, but hand over blocks as they go, which a
  // page that fills early, or a listing of many matches, needs. The rate of matches is taken
  // from the first blocks and the first records of the file.
  bool restInOrderWorthIt() {
    if (!recordsOutOfOrder()) return false;
    const PassArea& area = areas_[static_cast<std::size_t>(planArea_)];
    return area.entryCount >= tuning_.orderFrom && orderKept(area) && fillsLate(area);
  }

  // Whether the page is unlikely to fill before half of what is left of area, whose order is
  // in order_: judged from the matches of the first blocks and of the first records of the file.
  bool fillsLate(const PassArea& area) const {
    const INT sample = std::min<INT>(order_.count, orderSample);
    EntryOutcome tested[256];
    std::int64_t matches = sampledMatches_;
    for (INT at = 0; at < sample; at += 256) {
      const INT n = std::min<INT>(256, sample - at);
      testItems(area, order_.items + at, n, order_.count - at, tested);
      matches += std::count(tested, tested + n, EntryOutcome::matching);
    }
    if (matches == 0) return true;
    // Expected to fill at (expected / rate) entries: worth it from half of what is left on.
    const std::int64_t seen = sampledRecords_ + sample;
    const std::int64_t left = area.entryCount - planEntry_;
    return expectedMatches_ > 0 && 2 * std::int64_t{expectedMatches_} * seen > matches * left;
  }

  // Tests the rest of the current area in the order kept (order_) on threads threads: false
  // when the order turns out damaged.
  bool testRestOrdered(int threads) {
    const PassArea& area = areas_[static_cast<std::size_t>(planArea_)];
    Plan plan{};
    if (!planNext(area.entryCount - planEntry_, plan) || !sweepOrderedStretch(area, plan, threads)) return false;
    restOrdered_ = true;
    return true;
  }

  bool nextFromThreads(OutcomeBlock& block) {
    std::unique_lock lock(mutex_);
    if (holding_) {
      holding_ = false;
      ++consumed_;
      slotFreed_.notify_one();
    }
    Slot& slot = slots_[consumed_ % slots_.size()];
    readyChanged_.wait(lock, [&] {
      return (slot.ready && slot.sequence == consumed_) || (planEnded_ && consumed_ >= planned_);
    });
    if (!(slot.ready && slot.sequence == consumed_)) return false;
    holding_ = true;
    block = {slot.plan.area, slot.plan.first, slot.plan.count, slot.outcomes.get()};
    return true;
  }

  static void* workOf(void* run) {
    static_cast<Run*>(run)->work();
    return nullptr;
  }

  void work() {
    std::unique_lock lock(mutex_);
    for (;;) {
      slotFreed_.wait(lock, [&] { return stopping_ || planEnded_ || planned_ - consumed_ < slots_.size(); });
      if (stopping_ || planEnded_) return;
      Plan plan{};
      const INT size = planned_ < shortBlocks_ ? std::min(tuning_.blockEntries, firstThreadBlock) : tuning_.blockEntries;
      if (!planNext(size, plan)) {
        planEnded_ = true;
        readyChanged_.notify_all();
        return;
      }
      std::uint64_t sequence = planned_++;
      Slot& slot = slots_[sequence % slots_.size()];
      slot.ready = false;
      slot.sequence = sequence;
      slot.plan = plan;
      lock.unlock();
      // A block left unfinished when the pass ends is never served.
      for (INT at = 0; at < plan.count && !stopping_.load(std::memory_order_relaxed); at += firstThreadBlock)
        test({plan.area, plan.first + at, std::min(firstThreadBlock, plan.count - at)}, slot.outcomes.get() + at);
      lock.lock();
      slot.ready = true;
      readyChanged_.notify_all();
    }
  }

  EntryOutcome outcomeOf(const PassArea& area, INT i) const {
    const BYTE* entry = area.index + static_cast<std::size_t>(i) * IndexFile::entrySize;
    return outcomeOf(area, readLittleEndian(entry + 4), readLittleEndian(entry + 8));
  }

  // The same for the record that an entry's offset and length give.
  EntryOutcome outcomeOf(const PassArea& area, DWORD offset, DWORD length) const {
    // Too long, or not wholly inside the record file: no subscriber.
    if (!area.holds(offset, length)) return EntryOutcome::unreadable;
    int blocked = static_cast<int>(length + 15) / 16 * 16;
    const BYTE* stored = area.records + offset;
    // Most records are turned away still enciphered; the first blocks are deciphered all the
    // same, for the counts that order the quick test.
    if (!sampling_ && std::int64_t{offset} + blocked <= area.recordBytes && !matcher_.mayMatchEnciphered(stored, blocked))
      return EntryOutcome::other;
    BYTE copy[paddedRecord];
    if (std::int64_t{offset} + blocked > area.recordBytes) {
      std::memset(copy, 0, sizeof copy);
      if (length > 0) std::memcpy(copy, stored, length);
      stored = copy;
    }
    using Word = std::uint64_t;
    BYTE plain[paddedRecord];
    const BYTE* stream = key_.stream();
    for (int p = 0; p < blocked; p += static_cast<int>(sizeof(Word))) {
      Word text;
      Word key;
      std::memcpy(&text, stored + p, sizeof text);
      std::memcpy(&key, stream + p, sizeof key);
      text ^= key;
      std::memcpy(plain + p, &text, sizeof text);
    }
    if (sampling_) {
      for (int f = 0; f < matcher_.filterCount(); ++f) presence_[f] += matcher_.holdsFilterByte(f, plain, blocked) ? 1 : 0;
    }
    bool matching = matcher_.mayMatch(plain, blocked) && matcher_.matchesPlain(plain, static_cast<int>(length));
    return matching ? EntryOutcome::matching : EntryOutcome::other;
  }

  // The pass's own copy: its quick test is put in the order of the data once the first blocks
  // have been seen.
  SearchMatcher matcher_;
  const RecordKey& key_;
  // Counted while the caller's thread alone tests the first blocks.
  bool sampling_ = true;
  mutable int presence_[SearchMatcher::filterPositions] = {};
  // The quick test's rarest position, once the data has ordered it.
  bool screened_ = false;
  SearchMatcher::EncipheredScreen screen_;
  std::span<const PassArea> areas_;
  PassTuning tuning_;
  // Where the next block begins; planned under mutex_ once threads run.
  int planArea_;
  INT planEntry_;
  int inlineBlocks_ = 0;
  std::unique_ptr<EntryOutcome[]> inline_;
  INT inlineCapacity_ = 0;

  std::int64_t previousEnd_ = -1;
  std::int64_t followingRecords_ = 0;
  std::int64_t sampledRecords_ = 0;
  std::unique_ptr<RecordSweep> sweep_;
  INT stretch_ = 0;
  Plan swept_{};
  INT sweptServed_ = 0;
  // A stretch tested in the order an area's RecordOrder gives.
  bool ordered_ = false;
  // The rest of an area is being served from such a stretch tested on every core.
  bool restOrdered_ = false;
  std::int64_t sampledMatches_ = 0;
  INT expectedMatches_ = 0;
  SweptOrder order_;
  std::vector<std::uint64_t> matchingBits_;
  std::vector<EntryOutcome> others_;
  const DWORD* unreadableAt_ = nullptr;

  std::vector<pthread_t> threads_;
  std::vector<Slot> slots_;
  std::mutex mutex_;
  std::condition_variable readyChanged_;
  std::condition_variable slotFreed_;
  std::uint64_t planned_ = 0;   // blocks claimed by threads
  std::uint64_t consumed_ = 0;  // blocks the caller has finished with
  bool holding_ = false;        // the caller holds block consumed_
  bool planEnded_ = false;
  // Set under the lock; read by the threads without it too, between stretches of a block.
  std::atomic<bool> stopping_{false};
  // The first blocks that the threads claim, one each, are short.
  std::uint64_t shortBlocks_ = 0;
};

DirectoryPass::DirectoryPass(const SearchMatcher& matcher, const RecordKey& key, std::span<const PassArea> areas,
                             int area, INT first)
    : run_(std::make_unique<Run>(matcher, key, areas, area, first)) {}

DirectoryPass::~DirectoryPass() = default;

bool DirectoryPass::next(OutcomeBlock& block) { return run_->next(block); }

void DirectoryPass::expectMatches(INT matches) { run_->expectMatches(matches); }

int DirectoryPass::decodeEntry(const PassArea& area, INT i, const RecordKey& key, SubscriberRecord& record) {
  if (i < 0 || i >= area.entryCount) return 0;
  IndexEntry entry = IndexFile::decodeEntry(area.index + static_cast<std::size_t>(i) * IndexFile::entrySize);
  if (!area.holds(entry.offset, entry.length)) return 0;
  BYTE bytes[recordBufferSize] = {};
  if (entry.length > 0) std::memcpy(bytes, area.records + entry.offset, entry.length);
  record.clearTexts();
  decodeDirectoryRecord(bytes, static_cast<int>(entry.length), record, key);
  record.localNumber = entry.localNumber;
  record.areaCode = area.areaCode;
  return 1;
}

void DirectoryPass::prefetchEntry(const PassArea& area, INT i) {
  if (i < 0 || i >= area.entryCount) return;
  DWORD offset = readLittleEndian(area.index + static_cast<std::size_t>(i) * IndexFile::entrySize + 4);
  if (std::int64_t{offset} + 128 >= area.recordBytes) return;
  __builtin_prefetch(area.records + offset);
  __builtin_prefetch(area.records + offset + 64);
}

void DirectoryPass::prefetchMatching(const PassArea& area, const OutcomeBlock& block, INT from, INT n) {
  for (INT k = from; k < from + n; ++k) {
    if (block.outcomes[k] == EntryOutcome::matching) prefetchEntry(area, block.first + k);
  }
}
