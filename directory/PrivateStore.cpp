#include "directory/PrivateStore.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <string>

#include "device/files.h"
#include "directory/DataFiles.h"
#include "directory/DataLock.h"
#include "directory/FieldSplitter.h"
#include "directory/LittleEndian.h"
#include "directory/PrivateEntryReader.h"
#include "directory/PrivateRewrite.h"
#include "directory/SubscriberRecord.h"
#include "directory/UserMessage.h"
#include "platform/FileOps.h"

namespace {

constexpr char16_t productCaption[] = u"KestrelCallerBox";
constexpr char16_t cannotCreateText[] = u"Không thể tạo dữ liệu, kiểm tra lại bộ nhớ";
// Name, TAB, address and terminator share the text.
constexpr int maxTextUnits = PrivateEntry::textUnits - 2;

int boundedLength(const WCHAR* field) {
  int n = 0;
  while (n < SubscriberRecord::textCapacity && field[n] != 0) ++n;
  return n;
}

void putUnit(BYTE* out, WCHAR unit) {
  out[0] = static_cast<BYTE>(unit & 0xFF);
  out[1] = static_cast<BYTE>(unit >> 8);
}

// errno still says why once the user has been told.
int failToCreate() {
  int saved = errno;
  showUserMessage(cannotCreateText, productCaption);
  errno = saved;
  return 0;
}

// A rewrite cut short by a kill leaves its work file; the store itself is whole.
bool removeRewriteLeftOver(const std::u16string& rewritePath) { return platform::removeFile(rewritePath.c_str()); }

// A file left with a partial last entry would misplace every entry appended after it.
// Readers take a remnant of a head and at least one unit as an entry padded with zeros and
// ignore a shorter one, so padding or cutting it keeps what they read.
bool alignForAppend(FILE* file, std::int64_t size) {
  std::int64_t remnant = size % PrivateEntry::size;
  if (remnant == 0) return true;
  if (remnant < PrivateEntry::headSize + 2) return platform::truncateFile(file, size - remnant);
  BYTE zeros[PrivateEntry::size] = {};
  return platform::writeAll(file, zeros, static_cast<std::size_t>(PrivateEntry::size - remnant));
}

}  // namespace

int privateTextFits(const SubscriberRecord& record) {
  return boundedLength(record.name) + boundedLength(record.address) <= maxTextUnits ? 1 : 0;
}

int writePrivateEntry(const SubscriberRecord& record, FILE* file) {
  int nameLength = std::min(boundedLength(record.name), maxTextUnits);
  int addressLength = std::min(boundedLength(record.address), maxTextUnits - nameLength);

  BYTE bytes[PrivateEntry::size] = {};
  writeLittleEndian(bytes, static_cast<DWORD>(record.areaCode));
  writeLittleEndian(bytes + 4, static_cast<DWORD>(record.localNumber));
  writeLittleEndian(bytes + 8, static_cast<DWORD>(addressLength));
  BYTE* text = bytes + PrivateEntry::headSize;
  int unit = 0;
  // A TAB inside the name would move the rest of the name into the address when read.
  for (int k = 0; k < nameLength; ++k) {
    putUnit(text + 2 * unit++, record.name[k] == privateSeparator ? WCHAR{u' '} : record.name[k]);
  }
  putUnit(text + 2 * unit++, privateSeparator);
  for (int k = 0; k < addressLength; ++k) putUnit(text + 2 * unit++, record.address[k]);

  if (!platform::writeAll(file, bytes, sizeof bytes)) return 0;
  return PrivateEntry::textUnits;
}

int appendPrivate(LPCWSTR folder, const SubscriberRecord& record) {
  WCHAR path[pathCapacity];
  if (!formatPrivatePath(folder, path)) return failToCreate();
  PrivateStoreLock lock(folder);
  if (!lock.held()) {
    errno = lock.error();
    return failToCreate();
  }
  removeRewriteLeftOver(privateRewritePath(path));
  device::FileStream file = device::openFile(path, u"a+b");
  if (!file) return failToCreate();

  std::int64_t size = platform::fileSize(file.get());
  if (size < 0) return failToCreate();
  int written = 0;
  if (alignForAppend(file.get(), size)) written = writePrivateEntry(record, file.get());
  if (written == PrivateEntry::textUnits && platform::flushAndSync(file.get())) return written;

  // Take back whatever part of the entry (or of its padding) reached the file.
  int error = errno;
  std::int64_t remnant = size % PrivateEntry::size;
  std::clearerr(file.get());
  platform::truncateFile(file.get(), remnant < PrivateEntry::headSize + 2 ? size - remnant : size);
  errno = error;
  return failToCreate();
}

int privateExists(LPCWSTR folder, INT localNumber, INT areaCode) {
  PrivateEntryData entry;
  return PrivateEntryReader::findFirst(folder, areaCode, localNumber, entry);
}

int deletePrivate(LPCWSTR folder, INT areaCode, INT localNumber) {
  WCHAR path[pathCapacity];
  if (!formatPrivatePath(folder, path)) return 0;
  // An entry appended while the rewrite runs would be lost with the file it went to.
  PrivateStoreLock lock(folder);
  if (!lock.held()) {
    errno = lock.error();
    return 0;
  }
  std::u16string rewritePath = privateRewritePath(path);
  removeRewriteLeftOver(rewritePath);
  device::FileStream source = device::openFile(path, u"rb");
  if (!source) return 0;

  device::FileStream target = device::openFile(rewritePath.c_str(), u"w+b");
  if (!target) return 0;

  bool ok = true;
  PrivateEntryReader reader(source.get());
  PrivateEntryData entry;
  // Every kept entry is copied as stored: written anew, an entry whose text fills all its
  // units without a terminator would lose its last unit.
  while (ok && reader.next(entry)) {
    if (entry.areaCode == areaCode && entry.localNumber == localNumber) continue;
    ok = platform::writeAll(target.get(), reader.storedBytes(), PrivateEntry::size);
  }
  if (reader.failed()) ok = false;
  source.reset();
  return finishPrivateRewrite(target, path, ok);
}

INT privateEntryCount(LPCWSTR folder) {
  WCHAR path[pathCapacity];
  if (!formatPrivatePath(folder, path)) return 0;
  device::FileStream file = device::openFile(path, u"rb");
  if (!file) return 0;
  std::int64_t size = platform::fileSize(file.get());
  if (size <= 0) return 0;
  std::int64_t n = size / PrivateEntry::size;
  return n > INT32_MAX ? INT32_MAX : static_cast<INT>(n);
}
