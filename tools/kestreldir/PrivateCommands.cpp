#include "PrivateCommands.h"

#include <cerrno>
#include <cstring>

#include "CommandLine.h"
#include "DataFolder.h"
#include "Output.h"
#include "device/files.h"
#include "directory/DataFiles.h"
#include "directory/DataLock.h"
#include "directory/PrivateEntryReader.h"
#include "directory/PrivateStore.h"
#include "directory/SubscriberRecord.h"
#include "directory/Tcvn3Encoder.h"
#include "platform/Utf.h"

namespace {

constexpr char kInvalidNumber[] = "Số máy không hợp lệ";
constexpr char kAlreadyThere[] = "Số máy đã có phải xóa trước";
constexpr char kUpdated[] = "Cập nhật thành công";

// The editor's number field takes at most this many digits.
constexpr std::size_t kNumberDigits = 11;
constexpr std::size_t kShortestNumber = 6;
constexpr INT kSmallestNumber = 99999;
// Name, TAB, address and terminator share one entry's text.
constexpr std::size_t kLongestText = PrivateEntry::textUnits - 2;

// The editor's number field holds digits only; a value beyond 32 bits is refused rather
// than stored as some other number.
bool parsePrivateNumber(const std::string& text, INT& value) {
  if (text.size() > kNumberDigits) return false;
  long long v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  if (v > INT32_MAX) return false;
  value = static_cast<INT>(v);
  return true;
}

// The engine takes a store it cannot read for an empty one, as the program must; the tool
// says what it could not read. Empty when the store reads or is missing.
std::string unreadableStore(const DataFolder& folder) {
  std::u16string path = privateFilePath(folder.engineFolder());
  if (device::openFile(path.c_str(), u"rb") || errno == ENOENT) return {};
  return folder.displayName(path) + ": cannot be read: " + std::strerror(errno);
}

std::string storeFailure(const DataFolder& folder, const char* what) {
  return folder.displayName(privateFilePath(folder.engineFolder())) + ": " + what + ": " + std::strerror(errno);
}

int lockFailure(const DataFolder& folder, const PrivateStoreLock& lock) {
  return reportError(folder.displayName(dataLockPath(folder.engineFolder())) +
                     ": cannot take the writers' lock: " + std::strerror(lock.error()));
}

bool storableText(std::u16string_view text) {
  for (char16_t c : text) {
    if (c < 0x20 || c == 0x7F) return false;
  }
  return true;
}

}  // namespace

// Streamed, so that a private file of any size lists in little memory.
int runPrivateList(const CommandLine& line, const DataFolder& folder) {
  std::u16string path = privateFilePath(folder.engineFolder());
  device::FileStream file = device::openFile(path.c_str(), u"rb");
  if (!file && errno != ENOENT) return reportError(unreadableStore(folder));
  PrivateEntryReader reader(file.get());
  PrivateEntryData entry;
  SubscriberRecord record;
  std::string out = line.json ? "[" : "";
  bool first = true;
  while (reader.next(entry)) {
    PrivateEntryReader::toRecord(entry, record);
    if (line.json) {
      out += (first ? "\n  " : ",\n  ") + recordJson(record);
    } else {
      out += recordLine(record) + "\n";
    }
    first = false;
    if (out.size() >= kOutputChunk) {
      writeOut(out);
      out.clear();
    }
  }
  if (line.json) out += first ? "]\n" : "\n]\n";
  writeOut(out);
  if (reader.failed()) return reportError(folder.displayName(path) + ": read error");
  return exitSuccess;
}

int runPrivateAdd(const CommandLine& line, const DataFolder& folder) {
  INT areaCode = *line.area;
  const std::string& numberText = line.arguments[0];
  INT localNumber = 0;
  if (numberText.size() < kShortestNumber || !parsePrivateNumber(numberText, localNumber) ||
      localNumber < kSmallestNumber)
    return reportError(kInvalidNumber);
  // Stored composed, as the directory's text is, so that one keyword finds both.
  std::u16string name = Tcvn3Encoder::composed(platform::toUtf16(line.arguments[1]));
  std::u16string address = Tcvn3Encoder::composed(platform::toUtf16(line.arguments[2]));
  if (!storableText(name) || !storableText(address))
    return reportError("private add: name and address may not hold tabs, line breaks or control characters");
  if (name.size() + address.size() > kLongestText)
    return reportError("private add: name and address together take " + std::to_string(name.size() + address.size()) +
                       " characters, more than " + std::to_string(kLongestText));

  // The check and the append are one step for every other writer of the store.
  PrivateStoreLock lock(folder.engineFolder());
  if (!lock.held()) return lockFailure(folder, lock);
  if (std::string unreadable = unreadableStore(folder); !unreadable.empty()) return reportError(unreadable);
  if (privateExists(folder.engineFolder(), localNumber, areaCode)) return reportError(kAlreadyThere, exitNotFound);
  SubscriberRecord record{};
  record.localNumber = localNumber;
  record.areaCode = areaCode;
  name.copy(record.name, SubscriberRecord::textCapacity - 1);
  address.copy(record.address, SubscriberRecord::textCapacity - 1);
  // The store has shown the user its own text; the file and the reason follow it.
  if (!appendPrivate(folder.engineFolder(), record)) return reportError(storeFailure(folder, "cannot be written"));
  writeOut(std::string(kUpdated) + "\n");
  return exitSuccess;
}

int runPrivateDelete(const CommandLine& line, const DataFolder& folder) {
  INT areaCode = *line.area;
  INT localNumber = 0;
  if (!parsePrivateNumber(line.arguments[0], localNumber)) return reportError(kInvalidNumber);
  // Counted before and after under the lock, so that the count is this delete's alone.
  PrivateStoreLock lock(folder.engineFolder());
  if (!lock.held()) return lockFailure(folder, lock);
  if (std::string unreadable = unreadableStore(folder); !unreadable.empty()) return reportError(unreadable);
  if (!privateExists(folder.engineFolder(), localNumber, areaCode)) {
    writeOut("no private subscriber " + areaCodeText(areaCode) + " " + std::to_string(localNumber) + "\n");
    return exitNotFound;
  }
  INT before = privateEntryCount(folder.engineFolder());
  if (!deletePrivate(folder.engineFolder(), areaCode, localNumber))
    return reportError(storeFailure(folder, "cannot be rewritten"));
  INT removed = before - privateEntryCount(folder.engineFolder());
  writeOut("removed " + std::to_string(removed) + (removed == 1 ? " entry" : " entries") + " of " +
           areaCodeText(areaCode) + " " + std::to_string(localNumber) + "\n");
  return exitSuccess;
}
