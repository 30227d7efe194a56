#pragma once
// Index entries and their records read ahead in one bounded batch, so that a pass over the
// index costs a few large reads instead of a seek and small reads per entry. Records are
// read in offset order, nearby ones together, and handed out in index order.

#include <cstdio>
#include <vector>

#include "device/types.h"
#include "directory/DirectoryRecord.h"
#include "directory/IndexFile.h"

class EntryBatch {
 public:
  static constexpr INT maxEntries = 4096;

  EntryBatch();

  // Reads entries first .. first + count - 1 (count at most maxEntries) and their records.
  void load(FILE* indexFile, FILE* recordFile, INT first, INT count);
  bool holds(INT i) const { return i >= first_ && i < first_ + count_; }

  // Entry i (held): whether its entry and record were read whole, the entry, and the
  // record's bytes as stored (recordBufferSize bytes, zero after the record).
  bool readable(INT i) const { return slots_[i - first_].readable; }
  const IndexEntry& entry(INT i) const { return slots_[i - first_].entry; }
  BYTE* bytes(INT i) { return &records_[static_cast<std::size_t>(i - first_) * recordBufferSize]; }

 private:
  struct Slot {
    IndexEntry entry;
    bool readable;
  };

  void readRecords(FILE* recordFile);

  INT first_ = 0;
  INT count_ = 0;
  std::vector<Slot> slots_;
  std::vector<BYTE> indexBytes_;
  std::vector<BYTE> records_;
  std::vector<BYTE> window_;
  std::vector<INT> order_;
};
