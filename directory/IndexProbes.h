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

// The range search over entries 0 .. n - 1; the entry index or -1.
INT searchRange(IndexProbes& probes, INT n, INT number);
