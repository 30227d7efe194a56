/*
 * Gives a pass the entries of an area sorted by record place, from a cache file where one fits and
 * by a RecordSweep otherwise. The constructor fixes the identity of both files and the cache path;
 * the first call of order then loads, or sorts and stores, and later calls hand out the same
 * result. What callers get are pointers into the held mapping or vectors, so they end with reject
 * or with the object. Loading checks the header, the size and the unreadable entries, but leaves
 * the items' sum to whoever reads the items.
 */
#include "directory/RecordOrder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <vector>

#include "directory/CacheFolder.h"
#include "directory/DirectoryPass.h"
#include "platform/MappedFile.h"

namespace {

constexpr char magic[8] = {'K', 'C', 'B', 'O', 'R', 'D', 'R', '1'};
// A used order is marked used (its time of last change) at most once a day: the cache folder's
// pruning takes out those unused for long.
constexpr time_t markedEvery = 24 * 3600;

// The file: this header, the items, the unreadable entries; native byte order, which the
// magic's check of the sizes below tells apart well enough for a cache of one machine.
struct Header {
  char magic[8];
  std::uint64_t identity[10];
  std::uint64_t entryCount;
  std::uint64_t recordBytes;
  std::uint64_t itemCount;
  std::uint64_t unreadableCount;
  std::uint64_t itemSum;  // RecordSweep::sumOf, checked as the pass reads the items
  std::uint64_t unreadableSum;
};
// 8 bytes of magic, 80 of identity and six counts or sums of 8 make 136 without padding, so the
// struct can be written and read as raw bytes.
static_assert(sizeof(Header) == 136 && sizeof(SweepItem) == 8);

// Unlike the items' sum, this one depends on order, as each step multiplies all that came before.
// The + 1 makes an entry 0 count: the list {0} gives the factor, an empty list 0.
std::uint64_t unreadableSum(const DWORD* unreadable, std::uint64_t n) {
  std::uint64_t seen = 0;
  for (std::uint64_t k = 0; k < n; ++k) seen = (seen + unreadable[k] + 1) * 0x9E3779B97F4A7C15ull;
  return seen;
}

// The unreadable entries of a file read back: in index order, within the area, and those the
// order was made with.
bool soundUnreadable(const DWORD* unreadable, std::uint64_t n, std::uint64_t entryCount, std::uint64_t sum) {
  // Strictly rising, so a duplicate such as 3, 3 is refused as well as a step back.
  for (std::uint64_t k = 0; k < n; ++k) {
    if (unreadable[k] >= entryCount || (k > 0 && unreadable[k] <= unreadable[k - 1])) return false;
  }
  return unreadableSum(unreadable, n) == sum;
}

}  // namespace

struct RecordOrder::Held {
  // Read from the cache...
  std::unique_ptr<platform::MappedFile> mapped;
  // ...or made.
  std::vector<SweepItem> items;
  std::vector<DWORD> unreadable;
  // Points into mapped or into the two vectors, so those must not change once it is set.
  SweptOrder order;
};

std::string RecordOrder::folder() { return cache::folder(); }

RecordOrder::RecordOrder(INT areaCode, int indexFile, int recordFile) {
  static_assert(sizeof identity_ == 2 * cache::identityWords * sizeof(std::uint64_t), "both files' identities");
  // The index file's words fill the first half, the record file's the second. If either file can't
  // be identified, path_ stays empty, and load, store and the unlink in reject do nothing.
  known_ = cache::identify(indexFile, identity_) && cache::identify(recordFile, identity_ + cache::identityWords);
  if (known_) path_ = cache::fileFor(areaCode, indexFile, identity_, ".order");
}

RecordOrder::~RecordOrder() = default;

bool RecordOrder::order(const PassArea& area, SweptOrder& order) {
  if (!held_ && !tried_) {
    // Set before the attempt, so that a failed sort is not repeated at each call; only reject
    // allows another.
    tried_ = true;
    if (known_ && !load(area)) {
      auto made = std::make_unique<Held>();
      RecordSweep sweep;
      if (sweep.orderOf(area, made->items, made->unreadable)) {
        const INT n = static_cast<INT>(made->items.size());
        made->order = {made->items.data(), n, made->unreadable.data(), static_cast<INT>(made->unreadable.size()),
                       RecordSweep::sumOf(made->items.data(), n)};
        held_ = std::move(made);
        store();
      }
    }
  }
  if (!held_) return false;
  order = held_->order;
  return true;
}

void RecordOrder::reject() {
  held_.reset();
  tried_ = false;
  // Without this the next call of order would load the same damaged file again.
  if (!path_.empty()) ::unlink(path_.c_str());
}

bool RecordOrder::load(const PassArea& area) {
  if (path_.empty()) return false;
  int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return false;
  FILE* file = ::fdopen(fd, "rb");
  if (file == nullptr) {
    ::close(fd);
    return false;
  }
  Header header{};
  struct stat st {};
  // The counts are bounded before they are added and multiplied, so a damaged header can't wrap
  // the sums, and both fit an INT later. For 3 items and 1 unreadable entry the file must have 136
  // + 24 + 4 = 164 bytes.
  bool fits = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
              ::pread(fd, &header, sizeof header, 0) == static_cast<ssize_t>(sizeof header) &&
              std::memcmp(header.magic, magic, sizeof magic) == 0 &&
              std::memcmp(header.identity, identity_, sizeof identity_) == 0 &&
              header.entryCount == static_cast<std::uint64_t>(area.entryCount) &&
              header.entryCount <= static_cast<std::uint64_t>(RecordSweep::maxOrderEntries) &&
              header.recordBytes == static_cast<std::uint64_t>(area.recordBytes) &&
              header.itemCount <= header.entryCount && header.unreadableCount <= header.entryCount &&
              header.itemCount + header.unreadableCount == header.entryCount &&
              static_cast<std::uint64_t>(st.st_size) ==
                  sizeof header + header.itemCount * sizeof(SweepItem) + header.unreadableCount * sizeof(DWORD);
  auto held = std::make_unique<Held>();
  if (fits) held->mapped = std::make_unique<platform::MappedFile>(file);
  fits = fits && held->mapped->isOpen() && held->mapped->size() == static_cast<std::size_t>(st.st_size);
  // Must come before fclose, which closes fd too.
  if (fits && ::time(nullptr) - st.st_mtime > markedEvery) ::futimens(fd, nullptr);
  std::fclose(file);
  if (!fits) return false;
  const auto* items = reinterpret_cast<const SweepItem*>(held->mapped->data() + sizeof header);
  const auto* unreadable = reinterpret_cast<const DWORD*>(items + header.itemCount);
  if (!soundUnreadable(unreadable, header.unreadableCount, header.entryCount, header.unreadableSum)) return false;
  held->order = {items, static_cast<INT>(header.itemCount), unreadable, static_cast<INT>(header.unreadableCount),
                 header.itemSum};
  // Moves only the pointer: the Held stays where it is, and the order's pointers with it.
  held_ = std::move(held);
  return true;
}

void RecordOrder::store() const {
  if (path_.empty() || !held_) return;
  const SweptOrder& o = held_->order;
  Header header{};
  std::memcpy(header.magic, magic, sizeof magic);
  std::memcpy(header.identity, identity_, sizeof identity_);
  header.itemCount = static_cast<std::uint64_t>(o.count);
  header.unreadableCount = static_cast<std::uint64_t>(o.unreadableCount);
  header.entryCount = header.itemCount + header.unreadableCount;
  // The third word of the record file's identity; load accepts the file only if this equals
  // area.recordBytes.
  header.recordBytes = identity_[7];
  header.itemSum = o.itemSum;
  header.unreadableSum = unreadableSum(o.unreadable, header.unreadableCount);
  cache::store(path_, {{&header, sizeof header},
                       {o.items, header.itemCount * sizeof(SweepItem)},
                       {o.unreadable, header.unreadableCount * sizeof(DWORD)}});
}
