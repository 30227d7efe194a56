#include "LookupCommand.h"

#include "CommandLine.h"
#include "DataFolder.h"
#include "Output.h"
#include "directory/AreaCodeTable.h"
#include "directory/DirectoryStore.h"
#include "directory/NumberParser.h"
#include "directory/SubscriberRecord.h"
#include "platform/Json.h"
#include "platform/Utf.h"

namespace {

struct LookupOutcome {
  std::string number;
  int row = -1;
  bool tooLarge = false;  // a known area code, but a local number beyond 32 bits
  INT areaCode = 0;
  INT localNumber = 0;
  bool found = false;
  bool isPrivate = false;
  SubscriberRecord record{};
};

std::u16string provinceOf(int row) { return std::u16string(AreaCodeTable::name(row)); }

std::string lookupJson(const LookupOutcome& o) {
  std::string out = "{\"number\": " + platform::jsonString(o.number) + ", \"row\": " + std::to_string(o.row);
  if (o.row >= 0) {
    out += ", \"areaCode\": " + std::to_string(o.areaCode) + ", \"localNumber\": " + std::to_string(o.localNumber) +
           ", \"province\": " + platform::jsonString(provinceOf(o.row)) + ", \"found\": " +
           (o.found ? "true" : "false") + ", \"private\": " + (o.isPrivate ? "true" : "false");
    if (o.found) {
      out += ", \"name\": " + platform::jsonString(nameOf(o.record)) +
             ", \"address\": " + platform::jsonString(addressOf(o.record));
    }
  }
  return out + "}\n";
}

std::string lookupText(const LookupOutcome& o) {
  if (o.tooLarge) return o.number + ": not found (the local number does not fit in 32 bits)\n";
  if (o.row < 0) return o.number + ": not found (no known area code)\n";
  std::string where = platform::toUtf8(provinceOf(o.row)) + ", area " + areaCodeText(o.areaCode) + ", local " +
                      std::to_string(o.localNumber);
  if (!o.found) return o.number + ": not found (" + where + ")\n";
  return o.number + ": " + plainText(nameOf(o.record)) + "\n  " + plainText(addressOf(o.record)) +
         "\n  " + where + (o.isPrivate ? " (private subscriber)" : "") + "\n";
}

}  // namespace

int runLookup(const CommandLine& line, const DataFolder& folder) {
  LookupOutcome o;
  o.number = line.arguments[0];
  std::u16string text = platform::toUtf16(o.number);
  o.row = parseNumber(text.c_str(), o.areaCode, o.localNumber);
  o.tooLarge = o.row < 0 && localNumberTooLarge(text.c_str());
  std::string missing;
  if (o.row >= 0) {
    DirectoryStore store(folder.engineFolder(), 0);
    o.found = store.lookup(o.areaCode, o.localNumber, o.record) == 1;
    SubscriberRecord privateRecord{};
    o.isPrivate = o.found && store.findPrivate(o.areaCode, o.localNumber, privateRecord) == 1;
    if (!o.found) missing = folder.missingAreaFile(o.areaCode);
  }
  writeOut(line.json ? lookupJson(o) : lookupText(o));
  if (!missing.empty()) return reportMissingDirectory(o.areaCode, missing);
  return o.found ? exitSuccess : exitNotFound;
}
