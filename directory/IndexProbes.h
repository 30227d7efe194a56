#pragma once
// The index entries that one range search probes, read for that search alone. The probes and
// their order are the search's own; only their cost is not. A probe of a wide range reads a
// small block centred on it, so that the neighbours that the next levels probe as their ends
// come with it; once a range fits in one read, all of it is read at once.

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "device/types.h"
#include "directory/IndexFile.h"

class IndexProbes {
 public:
  IndexProbes(FILE* file, INT n) : file_(file), n_(n) {}
  IndexProbes(const IndexProbes&) = delete;
  IndexProbes& operator=(const IndexProbes&) = delete;

  // Called with the range before its probes.
  void narrowTo(std::int64_t lo, std::int64_t hi);
  // Entry i's 12 bytes; null outside the index or when they cannot be read.
  const BYTE* bytesOf(std::int64_t i);
  bool number(std::int64_t i, INT& out);
  bool holds(std::int64_t i, INT number);

  // Entries read around a probe of a wide range (odd: as many on each side).
  static constexpr std::int64_t blockEntries = 43;
  // A range of at most this many entries (32 KB) is read whole.
  static constexpr std::int64_t rangeEntries = 2730;

 private:
  struct Span {
    std::int64_t first = 0;
    std::int64_t count = 0;  // entries held (fewer than asked at a short read)
    BYTE* bytes = nullptr;
  };
  static constexpr int blockSlots = 24;

  const BYTE* find(std::int64_t i) const;
  void readBlock(std::int64_t first, std::int64_t count, Span& span, BYTE* bytes);

  FILE* file_;
  INT n_;
  Span blocks_[blockSlots];
  int nextBlock_ = 0;
  int blocksRead_ = 0;  // slots in use, at most blockSlots
  Span range_;
  BYTE blockBytes_[blockSlots][blockEntries * IndexFile::entrySize];
  BYTE rangeBytes_[rangeEntries * IndexFile::entrySize];
};

// The range search over entries 0 .. n - 1; the entry index or -1. Probes is IndexProbes or
// anything with its narrowTo, holds and number.
template <class Probes>
INT searchRangeOf(Probes& probes, INT n, INT number) {
  std::int64_t lo = 0;
  std::int64_t hi = std::int64_t{n} - 1;
  if (n == 0) return -1;
  for (;;) {
    probes.narrowTo(lo, hi);
    if (probes.holds(lo, number)) return static_cast<INT>(lo);
    if (probes.holds(hi, number)) return static_cast<INT>(hi);
    if (lo >= hi) return -1;
    std::int64_t mid = (lo + hi) / 2;
    INT midNumber = 0;
    if (!probes.number(mid, midNumber)) return -1;
    if (midNumber == number) return static_cast<INT>(mid);
    if (number < midNumber) {
      lo = lo + 1;
      hi = mid - 1;
    } else {
      lo = mid + 1;
      hi = hi - 1;
    }
  }
}

INT searchRange(IndexProbes& probes, INT n, INT number);
