/*
 * Answers lookups from mapped files and a map of private entries. The constructor reads the
 * private entries; heldArea maps an area's two files at first use. lookup tries the private
 * entries, then runs the range search over the mapped index and decodes the record that the entry
 * points to. Each row of the area code table has its own slot and once_flag, so after loading,
 * threads only read the shared state.
 */
#include "directory/HeldDirectory.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <unordered_map>

#include "device/files.h"
#include "directory/AreaCodeTable.h"
#include "directory/AreaFiles.h"
#include "directory/DataFiles.h"
#include "directory/DirectoryRecord.h"
#include "directory/DirectoryStore.h"
#include "directory/IndexFile.h"
#include "directory/IndexProbes.h"
#include "directory/LittleEndian.h"
#include "directory/PrivateEntryReader.h"
#include "directory/RecordKey.h"
#include "directory/SubscriberRecord.h"
#include "platform/MappedFile.h"

namespace {

// Area code 4 and number 5 give 4 * 2^32 + 5. Going through DWORD keeps a negative local number
// from spreading its sign into the area's half.
std::uint64_t privateKey(INT areaCode, INT localNumber) {
  return std::uint64_t{static_cast<DWORD>(areaCode)} << 32 | static_cast<DWORD>(localNumber);
}

// The probes of the range search over an index seen whole.
struct HeldProbes {
  const BYTE* entries;
  INT n;
  void narrowTo(std::int64_t, std::int64_t) {}
  bool number(std::int64_t i, INT& out) const {
    // The search can ask for a position before the index: with two entries and a number below the
    // first, it goes on with lo 1 and hi -1 before it ends.
    if (i < 0 || i >= n) return false;
    out = static_cast<INT>(readLittleEndian(entries + static_cast<std::size_t>(i) * IndexFile::entrySize));
    return true;
  }
  bool holds(std::int64_t i, INT value) const {
    INT found = 0;
    return number(i, found) && found == value;
  }
};

}  // namespace

// open becomes true only once both files are mapped. When load returns early the area stays closed
// for the life of the object, since load is not run again.
struct HeldArea {
  bool open = false;
  std::unique_ptr<platform::MappedFile> index;
  std::unique_ptr<platform::MappedFile> records;
  INT n = 0;

  void load(LPCWSTR folder, INT areaCode) {
    device::FileStream indexFile;
    device::FileStream recordFile;
    if (!openAreaFiles(folder, areaCode, indexFile, recordFile)) return;
    index = std::make_unique<platform::MappedFile>(indexFile.get());
    records = std::make_unique<platform::MappedFile>(recordFile.get());
    if (!index->isOpen() || !records->isOpen()) return;
    std::size_t entries = index->size() / IndexFile::entrySize;
    // Division drops an incomplete last entry: 100 bytes hold 8 entries.
    n = entries > INT32_MAX ? INT32_MAX : static_cast<INT>(entries);
    open = true;
  }
};

// areas and loaded are indexed by the same table row; a flag guards the slot of its own row only.
struct HeldDirectory::State {
  LPCWSTR folder;
  RecordKey key;
  std::unordered_map<std::uint64_t, SubscriberRecord> privateEntries;
  std::array<HeldArea, AreaCodeTable::rowCount> areas;
  std::array<std::once_flag, AreaCodeTable::rowCount> loaded;
};

HeldDirectory::HeldDirectory(LPCWSTR folder) : state_(std::make_unique<State>()) {
  state_->folder = folder;
  state_->key = RecordKey::forFolder(folder);
  WCHAR path[pathCapacity];
  // Without a usable private file the map stays empty and the area lookups work as usual.
  if (!formatPrivatePath(folder, path)) return;
  device::FileStream file = device::openFile(path, u"rb");
  if (!file) return;
  PrivateEntryReader reader(file.get());
  PrivateEntryData entry;
  while (reader.next(entry)) {
    // The first entry of a number answers, as the private lookup reads them in file order.
    auto [at, added] = state_->privateEntries.try_emplace(privateKey(entry.areaCode, entry.localNumber));
    if (added) PrivateEntryReader::toRecord(entry, at->second);
  }
}

HeldDirectory::~HeldDirectory() = default;

namespace {

// The sum is taken in 64 bits: offset 4294967290 with length 10 would wrap to 4 in 32 bits and
// seem to lie inside the file. The length limit also bounds lookup's copy into its fixed buffer.
bool wholeIn(const IndexEntry& entry, const platform::MappedFile& records) {
  return entry.length <= static_cast<DWORD>(maxRecordLength) &&
         std::uint64_t{entry.offset} + entry.length <= records.size();
}

}  // namespace

HeldArea* HeldDirectory::heldArea(INT areaCode) {
  int row = AreaCodeTable::rowOf(areaCode);
  if (row < 0) return nullptr;
  HeldArea& area = state_->areas[static_cast<std::size_t>(row)];
  // Threads that ask for the same area wait here until its load ends, while other areas can load
  // meanwhile.
  std::call_once(state_->loaded[static_cast<std::size_t>(row)], [&] { area.load(state_->folder, areaCode); });
  return area.open ? &area : nullptr;
}

// Runs the same search as lookup, so both judge the same entry even if a number occurs twice. An
// area without files or a number not in the index is not damage.
bool HeldDirectory::damaged(INT areaCode, INT localNumber) {
  HeldArea* area = heldArea(areaCode);
  if (area == nullptr) return false;
  HeldProbes probes{area->index->data(), area->n};
  INT i = searchRangeOf(probes, area->n, localNumber);
  if (i < 0) return false;
  return !wholeIn(IndexFile::decodeEntry(area->index->data() + static_cast<std::size_t>(i) * IndexFile::entrySize),
                  *area->records);
}

// Leaves record untouched when it returns 0.
int HeldDirectory::findPrivate(INT areaCode, INT localNumber, SubscriberRecord& record) {
  auto found = state_->privateEntries.find(privateKey(areaCode, localNumber));
  if (found == state_->privateEntries.end()) return 0;
  record = found->second;
  return 1;
}

int HeldDirectory::lookup(INT areaCode, INT localNumber, SubscriberRecord& record, bool& isPrivate) {
  isPrivate = findPrivate(areaCode, localNumber, record) == 1;
  if (isPrivate) return 1;
  int row = AreaCodeTable::rowOf(areaCode);
  if (row < 0) {
    // No area of the table: not held, answered as one lookup.
    DirectoryStore store(state_->folder, 0);
    return store.lookup(areaCode, localNumber, record);
  }
  HeldArea* area = heldArea(areaCode);
  if (area == nullptr) return 0;

  // From here on a miss leaves the texts cleared; the return above for an area without files
  // leaves record as it was.
  record.clearTexts();
  HeldProbes probes{area->index->data(), area->n};
  INT i = searchRangeOf(probes, area->n, localNumber);
  if (i < 0) return 0;
  IndexEntry entry = IndexFile::decodeEntry(area->index->data() + static_cast<std::size_t>(i) * IndexFile::entrySize);
  if (!wholeIn(entry, *area->records)) return 0;
  // The copy puts zero bytes behind the record, which the mapping cannot offer for a record at the
  // end of the file.
  BYTE bytes[recordBufferSize] = {};
  if (entry.length > 0) std::memcpy(bytes, area->records->data() + entry.offset, entry.length);
  decodeDirectoryRecord(bytes, static_cast<int>(entry.length), record, state_->key);
  // Set after decoding, from the arguments, since the private lookup that failed filled in
  // nothing.
  record.localNumber = localNumber;
  record.areaCode = areaCode;
  return 1;
}
