#include "directory/EntryBatch.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/FileOps.h"

namespace {

// One read covers records within this span when the gaps between them stay small; farther
// records get a read of their own.
constexpr std::int64_t maxSpan = 256 * 1024;
constexpr std::int64_t maxGap = 4096;

}  // namespace

EntryBatch::EntryBatch()
    : slots_(maxEntries),
      indexBytes_(static_cast<std::size_t>(maxEntries) * IndexFile::entrySize),
      records_(static_cast<std::size_t>(maxEntries) * recordBufferSize),
      window_(maxSpan),
      order_() {
  order_.reserve(maxEntries);
}

void EntryBatch::load(FILE* indexFile, FILE* recordFile, INT first, INT count) {
  first_ = first;
  count_ = std::clamp(count, INT{0}, maxEntries);
  std::size_t want = static_cast<std::size_t>(count_) * IndexFile::entrySize;
  std::size_t got = platform::readAt(indexFile, std::int64_t{first} * IndexFile::entrySize, indexBytes_.data(), want);
  INT whole = static_cast<INT>(got / IndexFile::entrySize);
  std::fill(records_.begin(), records_.begin() + static_cast<std::ptrdiff_t>(count_) * recordBufferSize, BYTE{0});
  order_.clear();
  for (INT k = 0; k < count_; ++k) {
    Slot& slot = slots_[k];
    slot.readable = false;
    slot.entry = {};
    if (k >= whole) continue;
    slot.entry = IndexFile::decodeEntry(&indexBytes_[static_cast<std::size_t>(k) * IndexFile::entrySize]);
    if (slot.entry.length > static_cast<DWORD>(maxRecordLength)) continue;
    if (slot.entry.length == 0) {
      slot.readable = true;
      continue;
    }
    order_.push_back(k);
  }
  readRecords(recordFile);
}

void EntryBatch::readRecords(FILE* recordFile) {
  std::sort(order_.begin(), order_.end(),
            [&](INT a, INT b) { return slots_[a].entry.offset < slots_[b].entry.offset; });
  std::size_t g = 0;
  while (g < order_.size()) {
    std::int64_t start = slots_[order_[g]].entry.offset;
    std::int64_t end = start + slots_[order_[g]].entry.length;
    std::size_t last = g + 1;
    for (; last < order_.size(); ++last) {
      const IndexEntry& e = slots_[order_[last]].entry;
      std::int64_t nextEnd = std::max<std::int64_t>(end, std::int64_t{e.offset} + e.length);
      if (std::int64_t{e.offset} > end + maxGap || nextEnd - start > maxSpan) break;
      end = nextEnd;
    }
    std::int64_t got =
        static_cast<std::int64_t>(platform::readAt(recordFile, start, window_.data(), static_cast<std::size_t>(end - start)));
    for (std::size_t m = g; m < last; ++m) {
      Slot& slot = slots_[order_[m]];
      std::int64_t from = std::int64_t{slot.entry.offset} - start;
      if (from + slot.entry.length > got) continue;
      std::memcpy(bytes(first_ + order_[m]), &window_[static_cast<std::size_t>(from)], slot.entry.length);
      slot.readable = true;
    }
    g = last;
  }
}
