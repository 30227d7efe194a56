#pragma once
// Tests a stretch of an area's entries with their records read in the order they lie in the
// record file, not in index order. A record file whose order is not the index's (subscribers
// appended over the years) is otherwise read a cache line and a page translation per entry,
// anywhere in the file; here the entries are first sorted by where their records lie, in
// stretches of the file small enough for the processor's caches, and the stretches are tested
// one after the other. The outcomes still come out per entry, in index order. It pays where
// one thread does the whole pass; several threads each waiting on records anywhere in the
// file do better without the sorting.

#include <cstdint>
#include <memory>

#include "device/types.h"

struct PassArea;
enum class EntryOutcome : BYTE;

// A readable entry as the sweep hands it over: its record's offset and length and its place in
// the stretch, in 8 bytes (the memory of a long stretch's items is given page by page, and the
// first write to each page costs more than sorting).
struct SweepItem {
  DWORD offset;
  DWORD lengthAndEntry;  // the length in the low 8 bits, the place from the stretch's first entry above

  static SweepItem of(DWORD offset, DWORD length, INT entry) {
    return {offset, length | static_cast<DWORD>(entry) << 8};
  }
  DWORD length() const { return lengthAndEntry & 0xFF; }
  INT entry() const { return static_cast<INT>(lengthAndEntry >> 8); }
};

class SweepTester {
 public:
  // Writes the outcome of each of n readable entries of area to outcomes[0, n) (matching or
  // other).
  virtual void testItems(const PassArea& area, const SweepItem* items, INT n, EntryOutcome* outcomes) const = 0;

 protected:
  ~SweepTester() = default;
};

class RecordSweep {
 public:
  // Longest stretch that one sweep takes.
  static constexpr INT maxEntries = 1 << 20;

  RecordSweep();
  ~RecordSweep();
  RecordSweep(const RecordSweep&) = delete;
  RecordSweep& operator=(const RecordSweep&) = delete;

  // The outcomes of entries [first, first + count) of area (count at most maxEntries) into
  // outcomes[0, count): unreadable where the index entry points outside the record file or at
  // an overlong record, otherwise the tester's.
  void sweep(const PassArea& area, INT first, INT count, const SweepTester& tester, EntryOutcome* outcomes);

 private:
  class Items;
  std::unique_ptr<Items> items_;
};
