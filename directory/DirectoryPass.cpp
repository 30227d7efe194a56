#include "directory/DirectoryPass.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <pthread.h>
#include <vector>

#include "directory/DirectoryRecord.h"
#include "directory/IndexFile.h"
#include "directory/LittleEndian.h"
#include "directory/RecordKey.h"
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
// A testing thread needs a few hundred bytes of stack. Small stacks fit the C library's cache of
// stacks, so that the threads of a pass are not each given and taken a mapping of 8 MB.
constexpr std::size_t threadStack = 512 * 1024;
// Records are deciphered in whole blocks of 16 bytes.
constexpr int paddedRecord = RecordKey::paddedStreamLength;
static_assert(paddedRecord >= (maxRecordLength + 15) / 16 * 16);

PassTuning currentTuning;

}  // namespace

PassTuning passTuning() { return currentTuning; }

void setPassTuning(const PassTuning& tuning) { currentTuning = tuning; }

class DirectoryPass::Run {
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
      stopping_ = true;
    }
    slotFreed_.notify_all();
    for (pthread_t t : threads_) pthread_join(t, nullptr);
  }

  bool next(OutcomeBlock& block) {
    if (threads_.empty()) {
      if (inlineBlocks_ == static_cast<int>(std::size(inlineSizes)) && sampling_) {
        orderQuickTest();
        startThreadsWhenWorthIt();
      }
      if (threads_.empty()) return nextInline(block);
    }
    return nextFromThreads(block);
  }


 private:
  void test(const Plan& plan, EntryOutcome* outcomes) const {
    const PassArea& area = areas_[static_cast<std::size_t>(plan.area)];
    for (INT k = 0; k < plan.count; ++k) {
      // Records of a file in another order lie anywhere: their memory is asked for ahead, so
      // that several are on their way at once.
      if (k + prefetchAhead < plan.count) {
        if (const BYTE* record = recordAt(area, plan.first + k + prefetchAhead)) {
          __builtin_prefetch(record);
          __builtin_prefetch(record + 64);
        }
      }
      outcomes[k] = outcomeOf(area, plan.first + k);
    }
  }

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
    if (inlineCapacity_ < plan.count) {
      inline_.reset(new EntryOutcome[static_cast<std::size_t>(plan.count)]);
      inlineCapacity_ = plan.count;
    }
    test(plan, inline_.get());
    block = {plan.area, plan.first, plan.count, inline_.get()};
    return true;
  }

  // The positions of the quick test that the records seen so far held least often go first.
  void orderQuickTest() {
    sampling_ = false;
    int order[SearchMatcher::filterPositions];
    int n = matcher_.filterCount();
    for (int f = 0; f < n; ++f) order[f] = f;
    std::stable_sort(order, order + n, [&](int a, int b) { return presence_[a] < presence_[b]; });
    matcher_.orderFilters(order);
  }

  void startThreadsWhenWorthIt() {
    int cores = usableCores();
    int wanted = tuning_.threads > 0 ? tuning_.threads : cores;
    std::int64_t left = entriesLeft();
    if (wanted < 2 || left < tuning_.parallelFrom) return;
    std::int64_t blocks = (left + tuning_.blockEntries - 1) / tuning_.blockEntries;
    int count = static_cast<int>(std::min<std::int64_t>({wanted, blocks, maxThreads}));
    if (count < 2) return;
    slots_.resize(static_cast<std::size_t>(count * slotsPerThread));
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
      if (!planNext(tuning_.blockEntries, plan)) {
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
      test(plan, slot.outcomes.get());
      lock.lock();
      slot.ready = true;
      readyChanged_.notify_all();
    }
  }

  // Where entry i's record begins, when at least a cache line of it lies in the file.
  static const BYTE* recordAt(const PassArea& area, INT i) {
    const BYTE* entry = area.index + static_cast<std::size_t>(i) * IndexFile::entrySize;
    DWORD offset = readLittleEndian(entry + 4);
    return std::int64_t{offset} + 64 < area.recordBytes ? area.records + offset : nullptr;
  }

  EntryOutcome outcomeOf(const PassArea& area, INT i) const {
    const BYTE* entry = area.index + static_cast<std::size_t>(i) * IndexFile::entrySize;
    DWORD offset = readLittleEndian(entry + 4);
    DWORD length = readLittleEndian(entry + 8);
    // Too long, or not wholly inside the record file: no subscriber.
    if (length > static_cast<DWORD>(maxRecordLength) || std::int64_t{offset} + length > area.recordBytes)
      return EntryOutcome::unreadable;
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
  std::span<const PassArea> areas_;
  PassTuning tuning_;
  // Where the next block begins; planned under mutex_ once threads run.
  int planArea_;
  INT planEntry_;
  int inlineBlocks_ = 0;
  std::unique_ptr<EntryOutcome[]> inline_;
  INT inlineCapacity_ = 0;

  std::vector<pthread_t> threads_;
  std::vector<Slot> slots_;
  std::mutex mutex_;
  std::condition_variable readyChanged_;
  std::condition_variable slotFreed_;
  std::uint64_t planned_ = 0;   // blocks claimed by threads
  std::uint64_t consumed_ = 0;  // blocks the caller has finished with
  bool holding_ = false;        // the caller holds block consumed_
  bool planEnded_ = false;
  bool stopping_ = false;
};

DirectoryPass::DirectoryPass(const SearchMatcher& matcher, const RecordKey& key, std::span<const PassArea> areas,
                             int area, INT first)
    : run_(std::make_unique<Run>(matcher, key, areas, area, first)) {}

DirectoryPass::~DirectoryPass() = default;

bool DirectoryPass::next(OutcomeBlock& block) { return run_->next(block); }

int DirectoryPass::decodeEntry(const PassArea& area, INT i, const RecordKey& key, SubscriberRecord& record) {
  if (i < 0 || i >= area.entryCount) return 0;
  IndexEntry entry = IndexFile::decodeEntry(area.index + static_cast<std::size_t>(i) * IndexFile::entrySize);
  if (entry.length > static_cast<DWORD>(maxRecordLength) || std::int64_t{entry.offset} + entry.length > area.recordBytes)
    return 0;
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
