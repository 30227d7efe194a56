/*
 * Streams the private subscribers to the output as vCard, CSV, TSV or JSON. runPrivateExport reads
 * the store one entry at a time, converts each to a SubscriberRecord and appends the text of the
 * chosen format to one shared buffer, which is offered for writing after each entry. The
 * formatters spell numbers through fullNumberText under line.plan, so that plan must be resolved
 * before the call, and an import has to use the same one to read the numbers back.
 */
#include "ContactExport.h"

#include <cerrno>
#include <cstring>

#include "CommandLine.h"
#include "ContactNumber.h"
#include "CsvReader.h"
#include "DataFolder.h"
#include "Output.h"
#include "device/files.h"
#include "directory/DataFiles.h"
#include "directory/PrivateEntryReader.h"
#include "directory/SubscriberRecord.h"
#include "messages/Messages.h"
#include "platform/Json.h"
#include "platform/Utf.h"

namespace {

// vCard lines are folded at 75 octets, never inside a UTF-8 sequence.
constexpr std::size_t kFoldAt = 75;

// The blank that opens a continuation line counts as one of its 75 octets, so later pieces carry
// 74: 160 ASCII bytes split into 75, 74 and 11. Stepping back over bytes of the form 10xxxxxx
// keeps a character whole; the input must be valid UTF-8, where that is three steps at most.
std::string folded(const std::string& line) {
  std::string out;
  std::size_t start = 0, width = kFoldAt;
  while (line.size() - start > width) {
    std::size_t cut = start + width;
    while (cut > start && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) --cut;
    out += line.substr(start, cut - start) + "\r\n ";
    start = cut;
    width = kFoldAt - 1;
  }
  return out + line.substr(start) + "\r\n";
}

// A vCard text value: backslash, comma, semicolon and line breaks escaped.
std::string vcardText(std::u16string_view text) {
  std::string out;
  for (char c : plainText(text, u' ')) {
    if (c == '\\' || c == ',' || c == ';') out.push_back('\\');
    out.push_back(c);
  }
  return out;
}

// The whole name goes into the first of N's five components and the address into the street, third
// of ADR's seven. Escaping comes before folding, so the bare semicolons here are the only
// separators.
std::string vcard(const SubscriberRecord& r, NumberPlan plan) {
  const std::string name = vcardText(nameOf(r));
  std::string out = "BEGIN:VCARD\r\nVERSION:3.0\r\n";
  out += folded("FN:" + name);
  out += folded("N:" + name + ";;;;");
  out += "TEL;TYPE=VOICE:" + fullNumberText(r.areaCode, r.localNumber, plan) + "\r\n";
  if (!addressOf(r).empty()) out += folded("ADR:;;" + vcardText(addressOf(r)) + ";;;;");
  return out + "END:VCARD\r\n";
}

std::string csvLine(const SubscriberRecord& r, NumberPlan plan) {
  return csvField(plainText(nameOf(r), u' ')) + "," + fullNumberText(r.areaCode, r.localNumber, plan) + "," +
         csvField(plainText(addressOf(r), u' ')) + "\r\n";
}

std::string tsvLine(const SubscriberRecord& r, NumberPlan plan) {
  return fullNumberText(r.areaCode, r.localNumber, plan) + "\t" + plainText(nameOf(r), u' ') + "\t" +
         plainText(addressOf(r), u' ') + "\n";
}

// areaCode stays the stored one even when the plan changes the number's spelling: area 4 with
// 38251234 gives "02438251234" under today's plan, yet areaCode 4.
std::string jsonObject(const SubscriberRecord& r, NumberPlan plan) {
  std::string out = "{\"number\": \"" + fullNumberText(r.areaCode, r.localNumber, plan) +
                    "\", \"areaCode\": " + std::to_string(r.areaCode) +
                    ", \"localNumber\": " + std::to_string(r.localNumber) + ", \"name\": ";
  platform::appendJsonString(out, nameOf(r));
  out += ", \"address\": ";
  platform::appendJsonString(out, addressOf(r));
  return out + "}";
}

}  // namespace

int runPrivateExport(const CommandLine& line, const DataFolder& folder) {
  std::u16string path = privateFilePath(folder.engineFolder());
  device::FileStream file = device::openFile(path.c_str(), u"rb");
  // A store that does not exist yet is no error.
  if (!file && errno != ENOENT) return reportError(folder.unreadablePrivateStore());
  const ContactFormat format = line.format == ContactFormat::none ? ContactFormat::vcard : line.format;
  PrivateEntryReader reader(file.get());
  PrivateEntryData entry;
  SubscriberRecord record;
  std::string out = format == ContactFormat::csv ? "Name,Phone,Address\r\n" : format == ContactFormat::json ? "[" : "";
  bool first = true;
  while (reader.next(entry)) {
    PrivateEntryReader::toRecord(entry, record);
    switch (format) {
      case ContactFormat::csv:
        out += csvLine(record, line.plan);
        break;
      case ContactFormat::tsv:
        out += tsvLine(record, line.plan);
        break;
      case ContactFormat::json:
        out += (first ? "\n  " : ",\n  ") + jsonObject(record, line.plan);
        break;
      case ContactFormat::vcard:
      case ContactFormat::none:
        out += vcard(record, line.plan);
        break;
    }
    first = false;
    writeOutWhenLarge(out);
  }
  // Without entries this closes the opening bracket directly, giving "[]".
  if (format == ContactFormat::json) out += first ? "]\n" : "\n]\n";
  writeOut(out);
  // Entries read before the error are already written by now.
  if (reader.failed()) return reportError(messages::fill(messages::tr("%1: read error: %2"), {folder.displayName(path), std::strerror(errno)}));
  return exitSuccess;
}
