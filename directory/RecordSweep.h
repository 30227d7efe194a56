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
#include <vector>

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

// An area's readable entries in the order of their records (each item's place counted from the
// area's first entry), and its unreadable entries in index order. itemSum is what
// RecordSweep::sumOf gives for the items as they were made: an order read back from a file is
// checked against it as it is used.
struct SweptOrder {
  const SweepItem* items = nullptr;
  INT count = 0;
  const DWORD* unreadable = nullptr;
  INT unreadableCount = 0;
  std::uint64_t itemSum = 0;
};

class SweepTester {
 public:
  // Writes the outcome of each of n readable entries of area to outcomes[0, n) (matching or
  // other). items[n, following) come next, and their records may be asked for ahead.
  virtual void testItems(const PassArea& area, const SweepItem* items, INT n, INT following,
                         EntryOutcome* outcomes) const = 0;

 protected:
  ~SweepTester() = default;
};

class RecordSweep {
 public:
  // Longest stretch that one sweep takes, and most entries of an area that an order holds.
  static constexpr INT maxEntries = 1 << 20;
  static constexpr INT maxOrderEntries = 1 << 24;

  RecordSweep();
  ~RecordSweep();
  RecordSweep(const RecordSweep&) = delete;
  RecordSweep& operator=(const RecordSweep&) = delete;

  // The outcomes of entries [first, first + count) of area (count at most maxEntries) into
  // outcomes[0, count): unreadable where the index entry points outside the record file or at
  // an overlong record, otherwise the tester's.
  void sweep(const PassArea& area, INT first, INT count, const SweepTester& tester, EntryOutcome* outcomes);

  // The whole area in the order of its records: false when it has more than maxOrderEntries
  // entries or the room to sort them is not given.
  bool orderOf(const PassArea& area, std::vector<SweepItem>& items, std::vector<DWORD>& unreadable);
  // Tests entries [first, first + count) of area as order lists them, on up to threads
  // threads, each taking pieces of the order and so of the record file: bit k of matching
  // (made count bits long) is set when entry first + k matches. The order's unreadable entries
  // and those it does not hold are the caller's. False when the items are not those the order
  // was made with (a damaged file): the outcomes are then not to be used.
  static bool sweepOrdered(const PassArea& area, const SweptOrder& order, INT first, INT count,
                           const SweepTester& tester, std::vector<std::uint64_t>& matching, int threads = 1);

  // A sum of n items that any change of an item changes, whatever their order (the order of
  // items is the sweep's choice, what they are is not).
  static std::uint64_t sumOf(const SweepItem* items, INT n);

 private:
  // Sorts entries [first, first + count) by where their records lie (fine: to the cache line,
  // otherwise as far as the caches hold the counts), handing each unreadable one to
  // unreadable(i) and the readable ones to bucket(items, n), bucket by bucket in file order;
  // false without the room.
  template <class Unreadable, class Bucket>
  bool sortByRecord(const PassArea& area, INT first, INT count, bool fine, Unreadable unreadable, Bucket bucket);

  class Items;
  std::unique_ptr<Items> items_;
};
