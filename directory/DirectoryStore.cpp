#include "directory/DirectoryStore.h"

#include <algorithm>
#include <cstdint>

#include "device/files.h"
#include "directory/DataFiles.h"
#include "directory/DirectoryRecord.h"
#include "directory/IndexFile.h"
#include "directory/LittleEndian.h"
#include "directory/PrivateEntryReader.h"
#include "directory/RecordKey.h"
#include "directory/SubscriberRecord.h"
#include "platform/FileOps.h"

namespace {

// The entries that the range search probes, read for one search: the probes and their order
// are the search's own, only their cost is not. A probe of a wide range reads a small block
// around it, so that the neighbours probed next cost nothing; once the range fits in one
// read, all of it is read at once.
class IndexProbes {
 public:
  IndexProbes(FILE* file, INT n) : file_(file), n_(n) {}

  // Called with the range before its probes; reads it whole when it is narrow enough.
  void narrowTo(std::int64_t lo, std::int64_t hi) {
    if (lo > hi || hi - lo + 1 > rangeEntries) return;
    if (rangeFirst_ >= 0 && lo >= rangeFirst_ && hi < rangeFirst_ + rangeCount_) return;
    std::size_t got = platform::readAt(file_, lo * IndexFile::entrySize, range_,
                                       static_cast<std::size_t>(hi - lo + 1) * IndexFile::entrySize);
    rangeFirst_ = lo;
    rangeCount_ = static_cast<INT>(got / IndexFile::entrySize);
  }

  // Entry i's 12 bytes; null outside the index or when they cannot be read.
  const BYTE* bytesOf(std::int64_t i) {
    if (i < 0 || i >= n_) return nullptr;
    if (rangeFirst_ >= 0 && i >= rangeFirst_ && i < rangeFirst_ + rangeCount_)
      return &range_[(i - rangeFirst_) * IndexFile::entrySize];
    std::int64_t first = i / blockEntries * blockEntries;
    Block* block = nullptr;
    for (Block& b : blocks_) {
      if (b.first == first) block = &b;
    }
    if (block == nullptr) {
      block = &blocks_[next_];
      next_ = (next_ + 1) % slotCount;
      std::size_t want = static_cast<std::size_t>(std::min<std::int64_t>(blockEntries, n_ - first)) * IndexFile::entrySize;
      std::size_t got = platform::readAt(file_, first * IndexFile::entrySize, block->bytes, want);
      block->first = first;
      block->count = static_cast<INT>(got / IndexFile::entrySize);
    }
    std::int64_t k = i - first;
    if (k >= block->count) return nullptr;
    return &block->bytes[k * IndexFile::entrySize];
  }

  bool number(std::int64_t i, INT& out) {
    const BYTE* bytes = bytesOf(i);
    if (bytes == nullptr) return false;
    out = static_cast<INT>(readLittleEndian(bytes));
    return true;
  }

  bool holds(std::int64_t i, INT number) {
    INT found = 0;
    return this->number(i, found) && found == number;
  }

 private:
  static constexpr std::int64_t blockEntries = 42;
  static constexpr std::int64_t rangeEntries = 2730;
  static constexpr int slotCount = 8;
  struct Block {
    std::int64_t first = -1;
    INT count = 0;
    BYTE bytes[blockEntries * IndexFile::entrySize];
  };

  FILE* file_;
  INT n_;
  Block blocks_[slotCount];
  int next_ = 0;
  std::int64_t rangeFirst_ = -1;
  INT rangeCount_ = 0;
  BYTE range_[rangeEntries * IndexFile::entrySize];
};

// The range search over entries 0 .. n - 1 of the index; the entry index or -1.
INT searchRange(IndexProbes& probes, INT n, INT number) {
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

}  // namespace

DirectoryStore::DirectoryStore(LPCWSTR folder, INT reserved) : folder_(folder), reserved_(reserved) {}

INT DirectoryStore::findEntry(INT number, FILE* indexFile) {
  INT n = IndexFile::entryCount(indexFile);
  IndexProbes probes(indexFile, n);
  return searchRange(probes, n, number);
}

int DirectoryStore::lookup(INT areaCode, INT localNumber, SubscriberRecord& record) {
  if (findPrivate(areaCode, localNumber, record)) return 1;

  WCHAR indexPath[pathCapacity];
  WCHAR recordPath[pathCapacity];
  if (!formatIndexPath(folder_, areaCode, indexPath) || !formatRecordPath(folder_, areaCode, recordPath)) return 0;
  device::FileStream indexFile = device::openFile(indexPath, u"r+b");
  if (!indexFile) return 0;
  device::FileStream recordFile = device::openFile(recordPath, u"r+b");
  if (!recordFile) return 0;

  record.clearTexts();
  INT n = IndexFile::entryCount(indexFile.get());
  IndexProbes probes(indexFile.get(), n);
  INT i = searchRange(probes, n, localNumber);
  if (i < 0) return 0;
  // The entry was read whole with its last probe.
  const BYTE* entryBytes = probes.bytesOf(i);
  if (entryBytes == nullptr) return 0;
  IndexEntry entry = IndexFile::decodeEntry(entryBytes);
  BYTE bytes[recordBufferSize];
  if (!readDirectoryRecord(recordFile.get(), entry, bytes)) return 0;

  decodeDirectoryRecord(bytes, static_cast<int>(entry.length), record, RecordKey::forFolder(folder_));
  record.localNumber = localNumber;
  record.areaCode = areaCode;
  return 1;
}

int DirectoryStore::findPrivate(INT areaCode, INT localNumber, SubscriberRecord& record) {
  PrivateEntryData entry;
  if (!PrivateEntryReader::findFirst(folder_, areaCode, localNumber, entry)) return 0;
  PrivateEntryReader::toRecord(entry, record);
  return 1;
}
