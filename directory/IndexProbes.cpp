/*
 * Serves the probes of a range search from memory where it can. bytesOf looks in the range buffer,
 * then in a ring of small blocks, and reads a new block on a miss. narrowTo comes before each
 * step's probes and fills the range buffer once the range is small enough.
 */
#include "directory/IndexProbes.h"

#include <algorithm>

#include "directory/LittleEndian.h"
#include "platform/FileOps.h"

namespace {

constexpr std::size_t entryBytes = IndexFile::entrySize;

const BYTE* entryIn(const BYTE* bytes, std::int64_t first, std::int64_t count, std::int64_t i) {
  if (bytes == nullptr || i < first || i >= first + count) return nullptr;
  return bytes + static_cast<std::size_t>(i - first) * entryBytes;
}

}  // namespace

const BYTE* IndexProbes::find(std::int64_t i) const {
  if (const BYTE* b = entryIn(range_.bytes, range_.first, range_.count, i)) return b;
  // Newest first: a probe is most often a neighbour of the one before it.
  for (int k = 0; k < blocksRead_; ++k) {
    // Adding blockSlots keeps the index from going negative: with nextBlock_ 0 and k 0 it is 23,
    // the last slot.
    const Span& s = blocks_[(nextBlock_ - 1 - k + blockSlots) % blockSlots];
    if (const BYTE* b = entryIn(s.bytes, s.first, s.count, i)) return b;
  }
  return nullptr;
}

void IndexProbes::readBlock(std::int64_t first, std::int64_t count, Span& span, BYTE* bytes) {
  std::size_t got = platform::readAt(file_, first * static_cast<std::int64_t>(entryBytes), bytes,
                                     static_cast<std::size_t>(count) * entryBytes);
  // Only whole entries count, so what a short read missed is not found later.
  span = {first, static_cast<std::int64_t>(got / entryBytes), bytes};
}

void IndexProbes::narrowTo(std::int64_t lo, std::int64_t hi) {
  // Ranges that have crossed, leave the index or are too wide are left to the single probes.
  if (lo < 0 || lo > hi || hi >= n_ || hi - lo + 1 > rangeEntries) return;
  if (range_.bytes != nullptr && lo >= range_.first && hi < range_.first + range_.count) return;
  // A narrow range whose three probes are at hand already is not worth a read of its own.
  if (hi - lo + 1 <= blockEntries && find(lo) && find(hi) && find((lo + hi) / 2)) return;
  readBlock(lo, hi - lo + 1, range_, rangeBytes_);
}

const BYTE* IndexProbes::bytesOf(std::int64_t i) {
  if (i < 0 || i >= n_) return nullptr;
  if (const BYTE* b = find(i)) return b;
  // The block is centred but kept inside the index: of 1000 entries, probe 500 reads 479 to 521
  // and probe 990 reads 957 to 999.
  std::int64_t first = std::clamp<std::int64_t>(i - blockEntries / 2, 0, std::max<std::int64_t>(std::int64_t{n_} - blockEntries, 0));
  std::int64_t count = std::min<std::int64_t>(blockEntries, std::int64_t{n_} - first);
  Span& slot = blocks_[nextBlock_];
  readBlock(first, count, slot, blockBytes_[nextBlock_]);
  nextBlock_ = (nextBlock_ + 1) % blockSlots;
  blocksRead_ = std::min(blocksRead_ + 1, blockSlots);
  return entryIn(slot.bytes, slot.first, slot.count, i);
}

bool IndexProbes::number(std::int64_t i, INT& out) {
  const BYTE* bytes = bytesOf(i);
  if (bytes == nullptr) return false;
  out = static_cast<INT>(readLittleEndian(bytes));
  return true;
}

bool IndexProbes::holds(std::int64_t i, INT number) {
  INT found = 0;
  return this->number(i, found) && found == number;
}

INT searchRange(IndexProbes& probes, INT n, INT number) { return searchRangeOf(probes, n, number); }
