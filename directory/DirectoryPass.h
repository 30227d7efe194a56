#pragma once
// The directory pass of the search: the outcome of every index entry from a starting point on,
// in index order, over one or more areas whose files are seen whole in memory. Each record is
// read where its entry points, so a record file in any order is read about once. Entries are
// tested in blocks, on several threads once the pass is long enough to gain from them; the
// threads start and end with the pass object. The caller takes the blocks in index order, so
// whatever it decides per entry (page full, time spent) comes out as with one thread. What the
// pass holds is a bounded ring of blocks, whatever the size of the directory.

#include <cstdint>
#include <memory>
#include <span>

#include "device/types.h"
#include "directory/DirectoryRecord.h"

class RecordKey;
class RecordOrder;
class SearchMatcher;
struct SubscriberRecord;

// One area's files as the pass reads them.
struct PassArea {
  INT areaCode = 0;
  const BYTE* index = nullptr;  // entryCount entries of 12 bytes
  INT entryCount = 0;
  const BYTE* records = nullptr;
  std::int64_t recordBytes = 0;
  // Where the entries' order by record is kept, for a pass over a file in another order than
  // its index; none: the pass sorts what it reads as it goes.
  RecordOrder* order = nullptr;

  // Whether an entry's record, offset and length as its index entry gives them, can be read:
  // no longer than a record may be and wholly inside the record file.
  bool holds(DWORD offset, DWORD length) const {
    return length <= static_cast<DWORD>(maxRecordLength) && std::int64_t{offset} + length <= recordBytes;
  }
};

enum class EntryOutcome : BYTE { unreadable, other, matching };

struct OutcomeBlock {
  int area = 0;   // position in the pass's areas
  INT first = 0;  // the entry of outcomes[0]
  INT count = 0;
  const EntryOutcome* outcomes = nullptr;
  // Every outcome is other: a walk may pass the block over as a whole.
  bool quiet = false;
};

// How the pass spreads its work; tests make it small to reach every path with small files.
struct PassTuning {
  int threads = 0;          // testing threads at most; 0: one per core
  INT parallelFrom = 1 << 16;  // entries left from which threads are started
  INT blockEntries = 1 << 14;  // entries of a block tested by a thread
  INT orderFrom = 1 << 21;     // entries of an area from which threads may read it as it lies
};
PassTuning passTuning();
void setPassTuning(const PassTuning& tuning);

class DirectoryPass {
 public:
  // From entry first of areas[area] on (first < 0 counts as 0). The areas, matcher and key
  // must outlive the pass.
  DirectoryPass(const SearchMatcher& matcher, const RecordKey& key, std::span<const PassArea> areas, int area,
                INT first);
  ~DirectoryPass();
  DirectoryPass(const DirectoryPass&) = delete;
  DirectoryPass& operator=(const DirectoryPass&) = delete;

  // The next block in index order; false when every area is done. A block stays valid until
  // the next call.
  bool next(OutcomeBlock& block);
  // How many matches the caller takes before it stops (0: not known), which tells the pass
  // whether a page is likely to fill early. Before the first block.
  void expectMatches(INT matches);

  // Entry i's record as a lookup gives it (local number, texts, area code): 1, or 0 when the
  // entry is unreadable.
  static int decodeEntry(const PassArea& area, INT i, const RecordKey& key, SubscriberRecord& record);
  // Asks for the memory of the matching entries' records among outcomes[0, n) of block, so that
  // decoding them one after the other does not wait on each.
  static void prefetchMatching(const PassArea& area, const OutcomeBlock& block, INT from, INT n);
  // The same for entry i's record alone.
  static void prefetchEntry(const PassArea& area, INT i);

 private:
  class Run;
  std::unique_ptr<Run> run_;
};
