/*
 * Builds a new private store in a work file: the kept entries first, then the additions.
 * mergePrivate holds the store's lock from before the old file is opened until
 * finishPrivateRewrite has replaced it or discarded the work file, so writers that take the lock
 * cannot add an entry that the replacement would lose.
 */
#include "directory/PrivateMerge.h"

#include <cerrno>
#include <cstdint>
#include <set>
#include <string>
#include <utility>

#include "device/files.h"
#include "directory/DataFiles.h"
#include "directory/DataLock.h"
#include "directory/LittleEndian.h"
#include "directory/PrivateRewrite.h"
#include "directory/PrivateStore.h"
#include "directory/SubscriberRecord.h"
#include "platform/FileOps.h"

namespace {

// Copies the stored entries to target, dropping those of dropped; a last entry cut short
// is kept as readers take it (padded with zero units) or, shorter than a head and a unit,
// left out as they ignore it.
bool copyKept(FILE* source, FILE* target, const std::set<std::pair<INT, INT>>& dropped) {
  BYTE bytes[PrivateEntry::size];
  for (;;) {
    std::size_t got = std::fread(bytes, 1, sizeof bytes, source);
    // Too few bytes for an entry means the end of the file or a read error; only the end counts as
    // success.
    if (got < PrivateEntry::headSize + 2) return std::ferror(source) == 0;
    // Padding to the full size keeps the additions that follow on entry boundaries.
    std::fill(bytes + got, bytes + sizeof bytes, BYTE{0});
    INT areaCode = static_cast<INT>(readLittleEndian(bytes));
    INT localNumber = static_cast<INT>(readLittleEndian(bytes + 4));
    if (!dropped.count({areaCode, localNumber}) && !platform::writeAll(target, bytes, sizeof bytes)) return false;
    if (got < sizeof bytes) return std::ferror(source) == 0;
  }
}

}  // namespace

int mergePrivate(LPCWSTR folder, const std::vector<SubscriberRecord>& additions, bool replaceExisting) {
  WCHAR path[pathCapacity];
  if (!formatPrivatePath(folder, path)) {
    errno = ENAMETOOLONG;
    return 0;
  }
  PrivateStoreLock lock(folder);
  if (!lock.held()) {
    errno = lock.error();
    return 0;
  }
  std::u16string rewritePath = privateRewritePath(path);
  platform::removeFile(rewritePath.c_str());
  device::FileStream source = device::openFile(path, u"rb");
  // A missing store is simply empty; after another error, going on would replace existing entries
  // with the additions alone.
  if (!source && errno != ENOENT) return 0;
  device::FileStream target = device::openFile(rewritePath.c_str(), u"w+b");
  if (!target) return 0;

  std::set<std::pair<INT, INT>> dropped;
  if (replaceExisting) {
    // Only stored entries are dropped: two additions with one number are both written.
    for (const SubscriberRecord& r : additions) dropped.insert({r.areaCode, r.localNumber});
  }
  bool ok = !source || copyKept(source.get(), target.get(), dropped);
  for (std::size_t k = 0; ok && k < additions.size(); ++k)
    ok = writePrivateEntry(additions[k], target.get()) == PrivateEntry::textUnits;
  source.reset();
  return finishPrivateRewrite(target, path, ok);
}
