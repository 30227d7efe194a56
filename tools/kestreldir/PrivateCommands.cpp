#include "PrivateCommands.h"

#include <cerrno>
#include <cstring>

#include "CommandLine.h"
#include "DataFolder.h"
#include "Output.h"
#include "device/files.h"
#include "directory/DataFiles.h"
#include "directory/DataLock.h"
#include "directory/NumberParser.h"
#include "directory/PrivateEntryReader.h"
#include "directory/PrivateStore.h"
#include "directory/ReportedNumber.h"
#include "directory/SubscriberRecord.h"
#include "directory/Tcvn3Encoder.h"
#include "messages/Messages.h"
#include "platform/FileOps.h"
#include "platform/Utf.h"

namespace {

using messages::fill;
using messages::tr;


// The editor's number field takes at most this many digits.
constexpr std::size_t kNumberDigits = 11;
constexpr std::size_t kShortestNumber = 6;
constexpr INT kSmallestNumber = 99999;
// Name, TAB, address and terminator share one entry's text.
constexpr std::size_t kLongestText = PrivateEntry::textUnits - 2;

bool isDigits(std::string_view text) {
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

std::string storeFailure(const DataFolder& folder, const char* what) {
  return fill(what, {folder.displayName(privateFilePath(folder.engineFolder())), std::strerror(errno)});
}

int lockFailure(const DataFolder& folder, const PrivateStoreLock& lock) {
  return reportError(fill(tr("%1: cannot take the writers' lock: %2"),
                          {folder.displayName(dataLockPath(folder.engineFolder())), lock.reason()}));
}

std::string notDigits(std::string_view text) {
  for (char c : text) {
    unsigned char u = static_cast<unsigned char>(c);
    if (u >= 0x80 || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z')) return tr("the number has letters");
  }
  return tr("the number has characters other than digits");
}

// The editor's number field holds digits only; a value beyond 32 bits is refused rather
// than stored as some other number. Empty when text is a number the store can hold.
std::string numberProblem(std::string_view text, INT& value) {
  if (!isDigits(text)) return notDigits(text);
  if (text.size() > kNumberDigits) return fill(tr("longer than %1 digits"), {std::to_string(kNumberDigits)});
  long long v = 0;
  for (char c : text) v = v * 10 + (c - '0');
  if (v > INT32_MAX) return tr("does not fit in 32 bits");
  value = static_cast<INT>(v);
  return {};
}

// What the editor also demands of a number it adds.
std::string addableProblem(std::string_view text, INT& value) {
  if (!isDigits(text)) return notDigits(text);
  if (text.size() < kShortestNumber) return fill(tr("shorter than %1 digits"), {std::to_string(kShortestNumber)});
  std::string problem = numberProblem(text, value);
  if (problem.empty() && value < kSmallestNumber) return fill(tr("below %1"), {std::to_string(kSmallestNumber)});
  return problem;
}

int refuseNumber(const std::string& why) { return reportError(fill(tr("invalid number (%1)"), {why})); }

// The area code and the local number's text of NUMBER: with --area, NUMBER is the local
// number; without, a full number as lookup reads it (+84 or the trunk 0, the area code, the
// local number; under today's plan any form that plan reads, which then sets todays). Empty
// when it splits, else why not.
std::string splitNumber(const CommandLine& line, INT& areaCode, std::string& local, bool& todays) {
  const std::string& text = line.arguments[0];
  todays = false;
  if (line.area) {
    areaCode = *line.area;
    local = text;
    return {};
  }
  if (line.plan == NumberPlan::today) {
    const std::u16string wide = platform::toUtf16(text);
    const ReportedNumber read = readReportedNumber(wide.c_str(), NumberPlan::today);
    if (!read.identifiable())
      return fill(tr("no number of Vietnam that today's plan knows in %1; give the full number, such as 02438250000 or "
                     "0912345678, or --area CODE"),
                  {text});
    areaCode = read.areaCode;
    local = std::to_string(read.localNumber);
    todays = true;
    return {};
  }
  std::string_view rest = text;
  if (rest.substr(0, 3) == "+84") {
    rest.remove_prefix(3);
  } else if (!rest.empty() && rest[0] == '0') {
    rest.remove_prefix(1);
  }
  if (!isDigits(rest)) return notDigits(rest);
  std::u16string wide = platform::toUtf16(text);
  INT localValue = 0;
  if (localNumberTooLarge(wide.c_str())) return tr("does not fit in 32 bits");
  if (rest.empty() || parseNumber(wide.c_str(), areaCode, localValue) < 0)
    return fill(tr("no known area code in %1; give the full number, such as 0438250000, or --area CODE"), {text});
  // The area code takes the fewest leading digits that read as it, as lookup reads them.
  std::size_t digits = 1;
  while (digits < rest.size() && digits < 3 && std::stoi(std::string(rest.substr(0, digits))) != areaCode) ++digits;
  local = std::string(rest.substr(digits));
  return {};
}

// C0 and C1 controls (NEL among them) and the line and paragraph separators, as a build
// refuses them.
bool storableText(std::u16string_view text) {
  for (char16_t c : text) {
    if (c < 0x20 || (c >= 0x7F && c < 0xA0) || c == 0x2028 || c == 0x2029) return false;
  }
  return true;
}

}  // namespace

// Streamed, so that a private file of any size lists in little memory.
int runPrivateList(const CommandLine& line, const DataFolder& folder) {
  std::u16string path = privateFilePath(folder.engineFolder());
  device::FileStream file = device::openFile(path.c_str(), u"rb");
  if (!file && errno != ENOENT) return reportError(folder.unreadablePrivateStore());
  PrivateEntryReader reader(file.get());
  PrivateEntryData entry;
  SubscriberRecord record;
  std::string out = line.json ? "[" : "";
  bool first = true;
  while (reader.next(entry)) {
    PrivateEntryReader::toRecord(entry, record);
    if (line.json) {
      out += (first ? "\n  " : ",\n  ") + recordJson(record, line.plan == NumberPlan::today);
    } else {
      out += recordLine(record, line.plan == NumberPlan::today) + "\n";
    }
    first = false;
    writeOutWhenLarge(out);
  }
  if (line.json) out += first ? "]\n" : "\n]\n";
  writeOut(out);
  if (reader.failed()) return reportError(fill(tr("%1: read error: %2"), {folder.displayName(path), std::strerror(errno)}));
  // A store cut short is named; its remnant is read as the program reads it.
  std::int64_t remnant = file ? platform::fileSize(file.get()) % PrivateEntry::size : 0;
  if (remnant > 0)
    return reportError(fill(remnant >= PrivateEntry::headSize + 2
                                ? tr("%1: the last entry is cut short, %2 of %3 bytes (listed with the rest as zeros)")
                                : tr("%1: the last entry is cut short, %2 of %3 bytes (not listed)"),
                            {folder.displayName(path), std::to_string(remnant), std::to_string(PrivateEntry::size)}),
                       exitSuccess);
  return exitSuccess;
}

int runPrivateAdd(const CommandLine& line, const DataFolder& folder) {
  INT areaCode = 0;
  std::string local;
  bool todays = false;
  if (std::string problem = splitNumber(line, areaCode, local, todays); !problem.empty()) return refuseNumber(problem);
  // A full number given with --area would be stored as a local number no lookup reaches.
  std::string trunkAndCode = "0" + std::to_string(areaCode);
  if (line.area && local.size() > trunkAndCode.size() && local.rfind(trunkAndCode, 0) == 0 && isDigits(local))
    return refuseNumber(fill(tr("%1 begins with the trunk and the area code %2: give the local number %3 with --area, or "
                                "the full number without it"),
                             {local, trunkAndCode, local.substr(trunkAndCode.size())}));
  INT localNumber = 0;
  // A whole number of today's plan is a number by itself; a mobile's key may have a short local part.
  if (std::string problem = todays ? numberProblem(local, localNumber) : addableProblem(local, localNumber);
      !problem.empty())
    return refuseNumber(problem);
  // Stored composed, as the directory's text is, so that one keyword finds both.
  std::u16string name = Tcvn3Encoder::composed(platform::toUtf16(line.arguments[1]));
  std::u16string address = Tcvn3Encoder::composed(platform::toUtf16(line.arguments[2]));
  if (!storableText(name) || !storableText(address))
    return reportError(tr("private add: name and address may not hold tabs, line breaks or control characters"));
  if (name.size() + address.size() > kLongestText)
    return reportError(fill(tr("private add: name and address together take %1 characters, more than %2"),
                            {std::to_string(name.size() + address.size()), std::to_string(kLongestText)}));

  // The check and the append are one step for every other writer of the store.
  PrivateStoreLock lock(folder.engineFolder());
  if (!lock.held()) return lockFailure(folder, lock);
  if (std::string unreadable = folder.unreadablePrivateStore(); !unreadable.empty()) return reportError(unreadable);
  if (privateExists(folder.engineFolder(), localNumber, areaCode)) return reportError(tr("the number is there already: delete it first"), exitNotFound);
  SubscriberRecord record{};
  record.localNumber = localNumber;
  record.areaCode = areaCode;
  name.copy(record.name, SubscriberRecord::textCapacity - 1);
  address.copy(record.address, SubscriberRecord::textCapacity - 1);
  // The store has shown the user its own text; the file and the reason follow it.
  if (!appendPrivate(folder.engineFolder(), record)) return reportError(storeFailure(folder, tr("%1: cannot be written: %2")));
  writeOut(std::string(tr("updated")) + "\n");
  return exitSuccess;
}

// As the editor's delete: any number, even one the editor would not add (an entry stored
// by an older tool under a wrong number must be removable).
int runPrivateDelete(const CommandLine& line, const DataFolder& folder) {
  INT areaCode = 0;
  std::string local;
  bool todays = false;
  if (std::string problem = splitNumber(line, areaCode, local, todays); !problem.empty()) return refuseNumber(problem);
  INT localNumber = 0;
  if (std::string problem = numberProblem(local, localNumber); !problem.empty()) return refuseNumber(problem);
  // Counted before and after under the lock, so that the count is this delete's alone.
  PrivateStoreLock lock(folder.engineFolder());
  if (!lock.held()) return lockFailure(folder, lock);
  if (std::string unreadable = folder.unreadablePrivateStore(); !unreadable.empty()) return reportError(unreadable);
  if (!privateExists(folder.engineFolder(), localNumber, areaCode)) {
    writeOut(fill(tr("no private subscriber %1 %2"), {areaCodeText(areaCode), std::to_string(localNumber)}) + "\n");
    return exitNotFound;
  }
  INT before = privateEntryCount(folder.engineFolder());
  if (!deletePrivate(folder.engineFolder(), areaCode, localNumber))
    return reportError(storeFailure(folder, tr("%1: cannot be rewritten: %2")));
  INT removed = before - privateEntryCount(folder.engineFolder());
  writeOut(fill(removed == 1 ? tr("removed %1 entry of %2 %3") : tr("removed %1 entries of %2 %3"),
                {std::to_string(removed), areaCodeText(areaCode), std::to_string(localNumber)}) +
           "\n");
  return exitSuccess;
}
