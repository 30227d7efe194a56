#pragma once
// Index entries read ahead in one bounded batch and their records tested against the
// keyword, so that a pass over the index costs a few large reads instead of a seek and small
// reads per entry. The batch's records are read in the order of the record file, neighbours
// together in bounded reads: a record file in index order is read front to back, one in any
// other order costs more reads. Only the outcome of each entry is kept; the caller reads again
// the few records that it stores. The memory a batch holds does not depend on the directory.

#include <cstdint>
#include <cstdio>
#include <memory>

#include "device/types.h"

class RecordKey;
class SearchMatcher;

class EntryBatch {
 public:
  static constexpr INT maxEntries = 1 << 15;

  enum class Outcome : BYTE { unreadable, other, matching };

  EntryBatch(const RecordKey& key, const SearchMatcher& matcher);
  ~EntryBatch();
  EntryBatch(const EntryBatch&) = delete;
  EntryBatch& operator=(const EntryBatch&) = delete;

  // Reads entries first .. first + count - 1 (count at most maxEntries) and tests their
  // records.
  void load(FILE* indexFile, FILE* recordFile, INT first, INT count);
  bool holds(INT i) const { return i >= first_ && i < first_ + count_; }
  Outcome outcome(INT i) const { return outcomes_[i - first_]; }

 private:
  void readEntries(FILE* indexFile, std::int64_t recordFileSize);
  void testRecords(FILE* recordFile);
  // Reads the bytes of placed_[from .. to - 1], which lie within one window and end at end,
  // and tests them.
  void testRun(FILE* recordFile, INT from, INT to, std::int64_t end);
  // Deciphers a copy of the record and keeps the outcome; stored has room for the record's
  // last block of 16 bytes.
  void test(INT k, const BYTE* stored, int length);

  const RecordKey& key_;
  const SearchMatcher& matcher_;
  INT first_ = 0;
  INT count_ = 0;
  // The outcome of each entry of the batch, and the readable records with what reading them
  // needs, in the order of their offsets.
  std::unique_ptr<Outcome[]> outcomes_;
  struct Placed {
    DWORD offset;
    DWORD entryAndLength;  // the entry in the batch, then the length in the low byte
    INT entry() const { return static_cast<INT>(entryAndLength >> 8); }
    int length() const { return static_cast<int>(entryAndLength & 0xFF); }
  };
  static_assert(maxEntries <= (1 << 24));
  std::unique_ptr<Placed[]> placed_;
  INT placedCount_ = 0;
  std::unique_ptr<BYTE[]> chunk_;
  std::unique_ptr<BYTE[]> window_;
};
