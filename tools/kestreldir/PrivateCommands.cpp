#include "PrivateCommands.h"

#include <cstring>
#include <vector>

#include "CommandLine.h"
#include "DataFolder.h"
#include "Output.h"
#include "device/files.h"
#include "directory/DataFiles.h"
#include "directory/FieldSplitter.h"
#include "directory/NumberParser.h"
#include "directory/PrivateStore.h"
#include "directory/SubscriberRecord.h"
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

INT readInt(const BYTE* p) {
  return static_cast<INT>(static_cast<DWORD>(p[0]) | (static_cast<DWORD>(p[1]) << 8) |
                          (static_cast<DWORD>(p[2]) << 16) | (static_cast<DWORD>(p[3]) << 24));
}

// The entries in file order, read as the store reads them: an entry whose text the end of
// the file cuts short counts with its missing units as zero and is the last.
std::vector<SubscriberRecord> readEntries(LPCWSTR folder) {
  std::vector<SubscriberRecord> entries;
  device::FileStream file = device::openFile(privateFilePath(folder).c_str(), u"rb");
  if (!file) return entries;
  for (;;) {
    BYTE head[PrivateEntry::headSize];
    if (std::fread(head, 1, sizeof head, file.get()) != sizeof head) break;
    BYTE bytes[2 * PrivateEntry::textUnits] = {};
    std::size_t got = std::fread(bytes, 1, sizeof bytes, file.get());
    if (got < 2) break;
    WCHAR text[PrivateEntry::textUnits];
    for (int i = 0; i < PrivateEntry::textUnits; ++i)
      text[i] = static_cast<WCHAR>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    SubscriberRecord& r = entries.emplace_back();
    r.clearTexts();
    r.areaCode = readInt(head);
    r.localNumber = readInt(head + 4);
    int nameLength = 0, addressLength = 0;
    splitFields(text, PrivateEntry::textUnits, privateSeparator, r.name, nameLength, r.address, addressLength);
    if (got < sizeof bytes) break;
  }
  return entries;
}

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

bool plainText(std::u16string_view text) {
  for (char16_t c : text) {
    if (c < 0x20 || c == 0x7F) return false;
  }
  return true;
}

}  // namespace

int runPrivateList(const CommandLine& line, const DataFolder& folder) {
  std::vector<SubscriberRecord> entries = readEntries(folder.engineFolder());
  std::string out = line.json ? "[" : "";
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (line.json) {
      out += (i ? ",\n  " : "\n  ") + recordJson(entries[i]);
    } else {
      out += recordLine(entries[i]) + "\n";
    }
  }
  if (line.json) out += entries.empty() ? "]\n" : "\n]\n";
  writeOut(out);
  return exitSuccess;
}

int runPrivateAdd(const CommandLine& line, const DataFolder& folder) {
  INT areaCode = *line.area;
  const std::string& numberText = line.arguments[0];
  INT localNumber = 0;
  if (numberText.size() < kShortestNumber || !parsePrivateNumber(numberText, localNumber) ||
      localNumber < kSmallestNumber)
    return reportError(kInvalidNumber);
  std::u16string name = platform::toUtf16(line.arguments[1]);
  std::u16string address = platform::toUtf16(line.arguments[2]);
  if (!plainText(name) || !plainText(address))
    return reportError("private add: name and address may not hold tabs, line breaks or control characters");
  if (name.size() + address.size() > kLongestText)
    return reportError("private add: name and address together take " + std::to_string(name.size() + address.size()) +
                       " characters, more than " + std::to_string(kLongestText));

  if (privateExists(folder.engineFolder(), localNumber, areaCode)) return reportError(kAlreadyThere, exitNotFound);
  SubscriberRecord record{};
  record.localNumber = localNumber;
  record.areaCode = areaCode;
  name.copy(record.name, SubscriberRecord::textCapacity - 1);
  address.copy(record.address, SubscriberRecord::textCapacity - 1);
  // The store has told the user already when it fails.
  if (!appendPrivate(folder.engineFolder(), record)) return exitError;
  writeOut(std::string(kUpdated) + "\n");
  return exitSuccess;
}

int runPrivateDelete(const CommandLine& line, const DataFolder& folder) {
  INT areaCode = *line.area;
  INT localNumber = 0;
  if (!parsePrivateNumber(line.arguments[0], localNumber)) return reportError(kInvalidNumber);
  if (!privateExists(folder.engineFolder(), localNumber, areaCode)) {
    writeOut("no private subscriber " + areaCodeText(areaCode) + " " + std::to_string(localNumber) + "\n");
    return exitNotFound;
  }
  INT before = privateEntryCount(folder.engineFolder());
  if (!deletePrivate(folder.engineFolder(), areaCode, localNumber))
    return reportError(folder.displayName(privateFilePath(folder.engineFolder())) + ": cannot be rewritten");
  INT removed = before - privateEntryCount(folder.engineFolder());
  writeOut("removed " + std::to_string(removed) + (removed == 1 ? " entry" : " entries") + " of " +
           areaCodeText(areaCode) + " " + std::to_string(localNumber) + "\n");
  return exitSuccess;
}
