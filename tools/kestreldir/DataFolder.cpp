/*
 * Locates the data folder, makes it the root of the device's file names and describes what is
 * wrong with the files in it. open comes first: the other methods build engine paths under a fixed
 * root and reach the host through the root that open sets. Some of the checks ask whether an
 * area's index and record files are there and can be opened; others read the index itself for
 * entries that point outside the record file or stand out of order.
 */
#include "DataFolder.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include "device/files.h"
#include "directory/AreaFiles.h"
#include "directory/DataFiles.h"
#include "directory/DirectoryRecord.h"
#include "directory/DirectoryStore.h"
#include "directory/SubscriberRecord.h"
#include "directory/IndexFile.h"
#include "directory/IndexOrderMemo.h"
#include "directory/LittleEndian.h"
#include "messages/Messages.h"
#include "platform/FileOps.h"
#include "platform/FileSystem.h"
#include "platform/MappedFile.h"
#include "platform/Utf.h"

namespace {

using messages::fill;
using messages::tr;

// The device root itself, as a device path.
constexpr WCHAR kRootFolder[] = u"\\";

// An unset, empty or relative value counts as absent, so defaultPath goes on to its next choice
// instead of depending on the current directory.
std::optional<std::filesystem::path> environmentPath(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == 0) return std::nullopt;
  std::filesystem::path p(value);
  if (!p.is_absolute()) return std::nullopt;
  return p;
}

}  // namespace

std::optional<std::filesystem::path> DataFolder::defaultPath() {
  std::optional<std::filesystem::path> base = environmentPath("XDG_DATA_HOME");
  if (!base) {
    std::optional<std::filesystem::path> home = environmentPath("HOME");
    if (!home) return std::nullopt;
    base = *home / ".local" / "share";
  }
  return *base / "kestrelcallerbox" / "device" / "Storage Card" / "KestrelCallerBox" / "DB";
}

int DataFolder::open(const std::optional<std::string>& given, bool create, std::string& error) {
  if (given) {
    host_ = std::filesystem::path(*given);
  } else if (auto p = defaultPath()) {
    host_ = *p;
  } else {
    error = tr("no data folder: give --data DIR (neither XDG_DATA_HOME nor HOME is set)");
    return 0;
  }
  std::error_code ec;
  // Made absolute first, so that the root and the messages keep naming the same folder if the
  // working directory changes later.
  host_ = std::filesystem::absolute(host_, ec);
  if (ec) {
    error = fill(tr("data folder %1: %2"), {host_.string(), ec.message()});
    return 0;
  }
  if (create) std::filesystem::create_directories(host_, ec);
  // This test judges both modes, so a failed creation is caught here, as is a plain file standing
  // at the path.
  if (!std::filesystem::is_directory(host_, ec)) {
    const char* why = std::filesystem::exists(host_, ec) ? tr("data folder %1: not a folder")
                      : create                             ? tr("data folder %1: cannot be created")
                                                           : tr("data folder %1: no such folder");
    error = fill(why, {host_.string()});
    // A first run meets no folder at all: say where one comes from.
    if (!create && !std::filesystem::exists(host_, ec))
      error += given ? tr("; kestreldir --data DIR sample lays the sample directory there")
                     : tr("; kestrelcallerbox lays the sample directory there on its first start, or run kestreldir sample");
    return 0;
  }
  // Data folders come from storage cards and other machines, spelled in any case; they are
  // read as the device reads them.
  platform::setDeviceRoot(host_, platform::NameMatching::ignoringCase);
  return 1;
}

// The host folder does not appear here: open has made it the root, so this short path stands for
// it however long the host path is.
LPCWSTR DataFolder::engineFolder() const { return kRootFolder; }

std::string DataFolder::displayName(const std::u16string& enginePath) const {
  if (auto host = platform::namedHostPath(enginePath)) return host->string();
  return platform::toUtf8(enginePath);
}

bool DataFolder::areaData(INT areaCode, INT& entries) const {
  entries = 0;
  device::FileStream index, records;
  if (openAreaFiles(engineFolder(), areaCode, index, records)) {
    entries = IndexFile::entryCount(index.get());
    return true;
  }
  // The pair is incomplete, yet the count is still given when the index opens by itself, so
  // entries can be nonzero although the result is false.
  device::FileStream alone = device::openFile(indexFilePath(engineFolder(), areaCode).c_str(), u"rb");
  if (alone) entries = IndexFile::entryCount(alone.get());
  return false;
}

std::string DataFolder::missingAreaFile(INT areaCode) const {
  for (const std::u16string& path : {indexFilePath(engineFolder(), areaCode), recordFilePath(engineFolder(), areaCode)}) {
    if (device::openFile(path.c_str(), u"rb")) continue;
    if (errno == ENOENT) return displayName(path);
    return displayName(path) + ": " + std::strerror(errno);
  }
  return {};
}

std::string DataFolder::presentAreaFile(INT areaCode) const {
  for (const std::u16string& path : {indexFilePath(engineFolder(), areaCode), recordFilePath(engineFolder(), areaCode)}) {
    std::optional<std::filesystem::path> host = platform::resolvePath(path);
    std::error_code ec;
    // Existence is asked of the host path without opening the file, so one that may not be read
    // still counts.
    if (host && std::filesystem::exists(*host, ec)) return host->filename().string();
  }
  return {};
}

std::string DataFolder::unreadableAreaFile(INT areaCode) const {
  for (const std::u16string& path : {indexFilePath(engineFolder(), areaCode), recordFilePath(engineFolder(), areaCode)}) {
    // A missing file is passed over here, since missingAreaFile reports that case.
    if (device::openFile(path.c_str(), u"rb") || errno == ENOENT) continue;
    return fill(tr("%1: cannot be read: %2"), {displayName(path), std::strerror(errno)});
  }
  return {};
}

std::string DataFolder::unreadablePrivateStore() const {
  std::u16string path = privateFilePath(engineFolder());
  if (device::openFile(path.c_str(), u"rb") || errno == ENOENT) return {};
  return fill(tr("%1: cannot be read: %2"), {displayName(path), std::strerror(errno)});
}

std::string DataFolder::damagedEntry(INT areaCode, INT localNumber) const {
  DirectoryStore store(engineFolder(), 0);
  SubscriberRecord record{};
  ListedLookup found;
  // The lookup is run for what it notes in found; whether the number is listed is not used here.
  store.lookupListed(areaCode, localNumber, record, found);
  return damagedEntry(areaCode, found);
}

std::string DataFolder::damagedEntry(INT areaCode, const ListedLookup& found) const {
  if (found.damagedAt < 0) return {};
  return damagedEntryText(recordFilePath(engineFolder(), areaCode), found.damagedAt, found.damagedEntry);
}

std::vector<std::string> DataFolder::damagedEntries(INT areaCode, INT from, INT to, std::size_t shown,
                                                   INT& count) const {
  count = 0;
  std::vector<std::string> lines;
  device::FileStream index, records;
  if (!openAreaFiles(engineFolder(), areaCode, index, records)) return lines;
  const std::int64_t recordBytes = platform::fileSize(records.get());
  // The range is cut to the entries the index has, here and by the max below, so a caller may pass
  // a from below 0 or a to past the end.
  to = std::min(to, IndexFile::entryCount(index.get()));
  const std::u16string recordPath = recordFilePath(engineFolder(), areaCode);
  // The index is read in blocks: a pass over a province reads it once more, not an entry a call.
  constexpr INT block = 4096;
  std::vector<BYTE> bytes(static_cast<std::size_t>(block) * IndexFile::entrySize);
  for (INT first = std::max<INT>(from, 0); first < to; first += block) {
    const INT n = std::min(block, to - first);
    const std::size_t got = platform::readAt(index.get(), std::int64_t{first} * IndexFile::entrySize, bytes.data(),
                                             static_cast<std::size_t>(n) * IndexFile::entrySize);
    for (INT k = 0; k < n; ++k) {
      IndexEntry entry{};
      // Entry k is whole once got covers k + 1 entries. Those beyond a short read count as damaged
      // and are named with the zeroed entry.
      const bool read = got >= static_cast<std::size_t>(k + 1) * IndexFile::entrySize;
      if (read) entry = IndexFile::decodeEntry(bytes.data() + static_cast<std::size_t>(k) * IndexFile::entrySize);
      // Summed in 64 bits: offset 4294967290 with length 10 gives 4294967300, beyond the end of
      // any smaller file, where a 32-bit sum would wrap to 4 and pass.
      if (read && entry.length <= static_cast<DWORD>(maxRecordLength) &&
          std::int64_t{entry.offset} + entry.length <= recordBytes)
        continue;
      // Every damaged entry is counted, but text is built just for the first shown: with shown 2
      // and five damaged entries, count ends at 5 and two lines come back.
      if (static_cast<std::size_t>(count++) < shown) lines.push_back(damagedEntryText(recordPath, first + k, entry));
    }
  }
  return lines;
}

std::string DataFolder::areasGeneration(const std::vector<INT>& areaCodes) const {
  std::string generation;
  for (INT areaCode : areaCodes) {
    for (const std::u16string& path : {indexFilePath(engineFolder(), areaCode), recordFilePath(engineFolder(), areaCode)}) {
      struct stat st {};
      std::optional<std::filesystem::path> host = platform::resolvePath(path);
      // A new file moved into place gives the name another inode, which changes the text;
      // rewriting a file in place keeps the inode and the text. A file that is not there gives "-
      // ", so its appearance or removal shows too.
      if (host && ::stat(host->c_str(), &st) == 0)
        generation += std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino) + " ";
      else
        generation += "- ";
    }
  }
  return generation;
}

namespace {

// Entries whose local number is below the one before, counted chunk after chunk of an index;
// the first of them named.
struct OrderCheck {
  INT outOfOrder = 0;
  std::string first;
  // No local number is below this, so the first entry of the index is never out of order.
  std::int64_t previous = INT64_MIN;

  // The local number is read from the start of the entry; the cast makes it signed before it is
  // widened.
  static std::int64_t numberAt(const BYTE* bytes, INT k) {
    return static_cast<INT>(readLittleEndian(bytes + static_cast<std::size_t>(k) * IndexFile::entrySize));
  }

  // n entries of bytes, the first of them entry at of the index.
  void add(const BYTE* bytes, INT n, INT at) {
    INT found = 0;
    std::int64_t before = previous;
    for (INT k = 0; k < n; ++k) {
      // Asked for ahead: the processor's own read-ahead alone leaves this pass waiting on memory.
      if (k % 4 == 0 && k + 256 < n) __builtin_prefetch(bytes + static_cast<std::size_t>(k + 256) * IndexFile::entrySize);
      const std::int64_t number = numberAt(bytes, k);
      // Each number is compared with its direct neighbour: 5, 9, 7, 8 counts one, the 7, because 8
      // is held against 7 and not against 9. Equal neighbours are in order. Only a count is kept
      // here, so the long pass builds no text.
      found += number < before ? 1 : 0;
      before = number;
    }
    // Runs before previous moves on, because nameFirst repeats the scan from the same starting
    // point. Once an entry has been named, later chunks are only counted.
    if (found > 0 && outOfOrder == 0) nameFirst(bytes, n, at);
    outOfOrder += found;
    // Carried into the next call, so a drop between two chunks is counted too.
    previous = before;
  }

  void nameFirst(const BYTE* bytes, INT n, INT at) {
    std::int64_t before = previous;
    for (INT k = 0; k < n; ++k) {
      const std::int64_t number = numberAt(bytes, k);
      if (number < before) {
        // k counts within this chunk; at makes it the entry's place in the whole index.
        first = "entry " + std::to_string(at + k) + " (local number " + std::to_string(number) +
                ") comes after local number " + std::to_string(before);
        return;
      }
      before = number;
    }
  }
};

}  // namespace

std::vector<std::string> DataFolder::indexDamage(INT areaCode) const {
  std::vector<std::string> lines;
  const std::u16string indexPath = indexFilePath(engineFolder(), areaCode);
  device::FileStream index = device::openFile(indexPath.c_str(), u"rb");
  if (!index) return lines;
  const std::string name = displayName(indexPath);
  const std::int64_t size = platform::fileSize(index.get());
  if (size > 0 && size % IndexFile::entrySize != 0)
    lines.push_back(name + ": the last entry is cut short, " + std::to_string(size % IndexFile::entrySize) + " of " +
                    std::to_string(IndexFile::entrySize) + " bytes (left out)");
  // Read whole once for each build of the file, not at every lookup that misses.
  const IndexOrderMemo memo(areaCode, ::fileno(index.get()));
  // The memo covers order only, so the line about a cut-short last entry is still returned.
  if (memo.inOrder()) return lines;
  const INT count = IndexFile::entryCount(index.get());
  OrderCheck check;
  // Mapped, the whole index is one pass over memory; read a block at a time where it cannot be
  // mapped.
  platform::MappedFile mapped(index.get());
  // A mapping smaller than the counted entries would be read past its end, so that case goes to
  // the block reads as well.
  if (mapped.isOpen() && mapped.size() >= static_cast<std::size_t>(count) * IndexFile::entrySize) {
    if (count > 0) check.add(mapped.data(), count, 0);
  } else {
    constexpr INT block = 4096;
    std::vector<BYTE> bytes(static_cast<std::size_t>(block) * IndexFile::entrySize);
    for (INT at = 0; at < count; at += block) {
      const INT n = std::min(block, count - at);
      const std::size_t got = platform::readAt(index.get(), std::int64_t{at} * IndexFile::entrySize, bytes.data(),
                                               static_cast<std::size_t>(n) * IndexFile::entrySize);
      // Only whole entries are handed on; the bytes of one that a short read broke off are not
      // compared.
      check.add(bytes.data(), static_cast<INT>(got / IndexFile::entrySize), at);
      if (got < static_cast<std::size_t>(n) * IndexFile::entrySize) break;
    }
  }
  const INT outOfOrder = check.outOfOrder;
  const std::string& first = check.first;
  memo.remember(outOfOrder == 0);
  if (outOfOrder > 0)
    lines.push_back(name + ": " + std::to_string(outOfOrder) + (outOfOrder == 1 ? " entry" : " entries") +
                    " out of order, the first " + first + "; lookups may miss the numbers around them");
  return lines;
}

std::string DataFolder::damagedEntryText(const std::u16string& recordPath, INT index, const IndexEntry& entry) const {
  const std::string where = displayName(recordPath);
  // Tested first, so an entry that is both too long and past the end of the file is named as too
  // long.
  if (entry.length > static_cast<DWORD>(maxRecordLength))
    return fill(tr("%1: entry %2 (local number %3) gives a record of %4 bytes, more than %5"),
                {where, std::to_string(index), std::to_string(entry.localNumber), std::to_string(entry.length),
                 std::to_string(maxRecordLength)});
  return fill(tr("%1: entry %2 (local number %3) points to %4 bytes at %5, which the file does not hold whole"),
              {where, std::to_string(index), std::to_string(entry.localNumber), std::to_string(entry.length),
               std::to_string(entry.offset)});
}
