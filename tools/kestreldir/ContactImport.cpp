/*
 * Reads contacts from a file or standard input, decides number by number what the private store
 * can take, and hands the accepted records to mergePrivate in one call. runPrivateImport parses
 * the whole input before it takes the writers' lock, then loads the stored numbers and lets
 * planContact fill a Plan with records, counts and report lines. The lock has to come before that
 * load and last until the merge, or another writer could make the decisions stale. A dry run takes
 * the same path without lock or merge.
 */
#include "ContactImport.h"

#include <unicode/utf16.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "CommandLine.h"
#include "Contact.h"
#include "ContactNumber.h"
#include "CsvContacts.h"
#include "DataFolder.h"
#include "InputLines.h"
#include "Output.h"
#include "OwnContactFormats.h"
#include "VcardReader.h"
#include "device/files.h"
#include "directory/DataFiles.h"
#include "directory/DataLock.h"
#include "directory/PrivateEntryReader.h"
#include "directory/PrivateMerge.h"
#include "directory/PrivateStore.h"
#include "directory/SubscriberRecord.h"
#include "directory/Tcvn3Encoder.h"
#include "messages/Messages.h"
#include "platform/Utf.h"

namespace {

using messages::fill;
using messages::tr;

// Name, TAB, address and terminator share an entry's text.
constexpr std::size_t kLongestText = PrivateEntry::textUnits - 2;

// Ignores ASCII case in text only, so end must be given in lower case: "Lan.VCF" matches ".vcf".
// The cast matters because tolower is undefined for negative char values, which UTF-8 bytes can
// be.
bool endsWith(const std::string& text, std::string_view end) {
  if (text.size() < end.size()) return false;
  for (std::size_t k = 0; k < end.size(); ++k) {
    if (std::tolower(static_cast<unsigned char>(text[text.size() - end.size() + k])) != end[k]) return false;
  }
  return true;
}

// The format named, else the file's ending, else what its first bytes hold.
ContactFormat detectFormat(const CommandLine& line, const std::string& name, std::string_view bytes) {
  if (line.format != ContactFormat::none) return line.format;
  if (endsWith(name, ".vcf") || endsWith(name, ".vcard")) return ContactFormat::vcard;
  if (endsWith(name, ".csv")) return ContactFormat::csv;
  if (endsWith(name, ".tsv") || endsWith(name, ".tab")) return ContactFormat::tsv;
  if (endsWith(name, ".json")) return ContactFormat::json;
  // Skips blanks and the bytes of a UTF-8 byte order mark. Input with nothing else counts as CSV,
  // so the result is never none.
  std::size_t start = bytes.find_first_not_of(" \t\r\n\xEF\xBB\xBF");
  if (start == std::string_view::npos) return ContactFormat::csv;
  std::string head(bytes.substr(start, 11));
  for (char& c : head) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (head == "BEGIN:VCARD") return ContactFormat::vcard;
  if (bytes[start] == '[') return ContactFormat::json;
  // Without a line feed the length is npos less start, which substr cuts to the rest of the input.
  // A single tab in this first line decides for TSV.
  std::string_view first = bytes.substr(start, bytes.find('\n', start) - start);
  return first.find('\t') != std::string_view::npos ? ContactFormat::tsv : ContactFormat::csv;
}

int readContacts(ContactFormat format, std::string_view bytes, std::vector<Contact>& contacts, InputProblem& problem) {
  switch (format) {
    case ContactFormat::vcard:
      return readVcards(bytes, contacts, problem);
    case ContactFormat::tsv:
      return readTsvContacts(bytes, contacts, problem);
    case ContactFormat::json:
      return readJsonContacts(bytes, contacts, problem);
    case ContactFormat::csv:
    case ContactFormat::none:
      break;
  }
  return readCsvContacts(bytes, contacts, problem);
}

// A field's line breaks and tabs become blanks (a multi-line street); other control
// characters make the contact unstorable.
std::u16string oneLine(std::u16string text, std::u16string_view breakWith) {
  std::u16string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char16_t c = text[i];
    // The CR of a CR LF pair is dropped and its LF makes the break, so "12 Le Loi\r\nHue" with ",
    // " becomes "12 Le Loi, Hue". A lone CR or LF also makes one break each.
    if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') continue;
    if (c == u'\r' || c == u'\n') {
      out += breakWith;
    } else {
      out.push_back(c == u'\t' ? u' ' : c);
    }
  }
  return out;
}

// Control characters appear by code alone, as "(U+0007)", to keep them out of the report; others
// appear with their glyph, as "'€' (U+20AC)". Above U+FFFF the character needs two UTF-16 units.
std::string characterText(char32_t c) {
  char code[16];
  std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
  std::u16string one;
  if (c >= 0x20 && c != 0x7F) {
    if (c > 0xFFFF) {
      one.push_back(static_cast<char16_t>(U16_LEAD(c)));
      one.push_back(static_cast<char16_t>(U16_TRAIL(c)));
    } else {
      one.push_back(static_cast<char16_t>(c));
    }
  }
  return (one.empty() ? std::string() : "'" + platform::toUtf8(one) + "' ") + "(" + code + ")";
}

// Why name and address cannot be stored as they are, or empty.
std::string textProblem(const std::u16string& name, const std::u16string& address) {
  for (const std::u16string* field : {&name, &address}) {
    for (std::size_t i = 0; i < field->size();) {
      UChar32 c = 0;
      // U16_NEXT moves i on by one unit, or by two for a surrogate pair, which is why the loop
      // header has no step.
      U16_NEXT(field->data(), i, field->size(), c);
      if (c < 0x20 || c == 0x7F) return fill(tr("holds the control character %1"), {characterText(static_cast<char32_t>(c))});
      if (Tcvn3Encoder::byteOf(static_cast<char32_t>(c)) == 0)
        return fill(tr("the character %1 has no TCVN3 byte"), {characterText(static_cast<char32_t>(c))});
    }
  }
  // Counted in UTF-16 units over both fields, since they share one text: a long name leaves less
  // room for the address.
  if (name.size() + address.size() > kLongestText)
    return fill(tr("name and address take %1 characters together, more than %2"),
                {std::to_string(name.size() + address.size()), std::to_string(kLongestText)});
  return {};
}

// The counters use different units: refusedContacts counts contacts turned away before their
// numbers were looked at, the other four count single numbers. added and replaced together equal
// the size of additions.
struct Plan {
  std::vector<SubscriberRecord> additions;
  std::size_t added = 0, replaced = 0, skipped = 0, refusedNumbers = 0, refusedContacts = 0;
  std::string report;
};

std::string placeOf(ContactFormat format, const Contact& c) {
  return fill(format == ContactFormat::json ? tr("object %1") : tr("line %1"), {std::to_string(c.line)});
}

// A contact without phones or with unstorable text is refused whole, because all its numbers would
// carry that text; after that each number stands or falls alone. planned maps the numbers accepted
// so far in this run to their place in the input, and must be the same map for all contacts.
void planContact(const Contact& c, ContactFormat format, NumberPlan numberPlan,
                 const std::set<std::pair<INT, INT>>& stored, bool replace,
                 std::map<std::pair<INT, INT>, std::string>& planned, Plan& plan) {
  const std::string place = placeOf(format, c);
  // Composition comes before textProblem, which looks up one code point at a time and measures the
  // final length. Line breaks become a blank in names and a comma with a blank in addresses.
  std::u16string name = Tcvn3Encoder::composed(oneLine(c.name, u" "));
  std::u16string address = Tcvn3Encoder::composed(oneLine(c.address, u", "));
  const std::string who = place + ": " + (name.empty() ? std::string(tr("(no name)")) : plainText(name));
  if (c.phones.empty()) {
    plan.report += fill(tr("%1: no phone number, not stored"), {who}) + "\n";
    ++plan.refusedContacts;
    return;
  }
  if (std::string why = textProblem(name, address); !why.empty()) {
    plan.report += fill(tr("%1: %2; not stored"), {who, why}) + "\n";
    ++plan.refusedContacts;
    return;
  }
  for (const ContactPhone& phone : c.phones) {
    const std::string number = plainText(phone.number);
    INT areaCode = 0, localNumber = 0;
    std::string why;
    if (!storableNumber(phone.number, numberPlan, areaCode, localNumber, why)) {
      plan.report += fill(tr("%1: %2: %3, not stored"), {who, number, why}) + "\n";
      ++plan.refusedNumbers;
      continue;
    }
    std::pair<INT, INT> key{areaCode, localNumber};
    // Compares the parsed pair, so two spellings of one number meet here. The first one in the
    // input wins, even with --replace, which concerns stored numbers only.
    if (auto earlier = planned.find(key); earlier != planned.end()) {
      plan.report += fill(tr("%1: %2: the same number as %3, skipped"), {who, number, earlier->second}) + "\n";
      ++plan.skipped;
      continue;
    }
    bool there = stored.count(key) != 0;
    if (there && !replace) {
      plan.report += fill(tr("%1: %2: already a private subscriber, skipped (--replace replaces it)"), {who, number}) + "\n";
      ++plan.skipped;
      continue;
    }
    // Entered only once accepted: a number skipped as already stored gets that same message again
    // when it recurs.
    planned.emplace(key, place);
    // u16string::copy writes no terminator. The zeroed record supplies it, and the limit of
    // textCapacity - 1 leaves room for it.
    SubscriberRecord record{};
    record.areaCode = areaCode;
    record.localNumber = localNumber;
    name.copy(record.name, SubscriberRecord::textCapacity - 1);
    address.copy(record.address, SubscriberRecord::textCapacity - 1);
    plan.additions.push_back(record);
    ++(there ? plan.replaced : plan.added);
  }
}

// Both forms are message keys, marked with N_ by the caller and translated here. Zero takes the
// plural: "0 contacts".
std::string countText(std::size_t n, const char* one, const char* many) {
  return fill(tr(n == 1 ? one : many), {std::to_string(n)});
}

}  // namespace

int runPrivateImport(const CommandLine& line, const DataFolder& folder) {
  const std::string source = line.arguments.empty() ? "-" : line.arguments[0];
  const std::string inputName = source == "-" ? tr("standard input") : source;
  std::string bytes;
  InputProblem problem;
  if (!readWholeInput(source, bytes, problem)) return reportError(problem.text(inputName));
  const ContactFormat format = detectFormat(line, source, bytes);
  std::vector<Contact> contacts;
  // A vCard of 2.1 may name another CHARSET for its values; the reader checks each line.
  if (!checkInputLines(bytes, format != ContactFormat::vcard, problem) ||
      !readContacts(format, bytes, contacts, problem))
    return reportError(fill(tr("%1; nothing imported"), {problem.text(inputName)}));

  // The check against the store and the write are one step for every other writer.
  std::optional<PrivateStoreLock> lock;
  // Held in an optional so that a dry run can go without it, while a real import keeps it until
  // the function returns.
  if (!line.dryRun) {
    lock.emplace(folder.engineFolder());
    if (!lock->held())
      return reportError(fill(tr("%1: cannot take the writers' lock: %2"),
                              {folder.displayName(dataLockPath(folder.engineFolder())), std::strerror(lock->error())}));
  }
  if (std::string unreadable = folder.unreadablePrivateStore(); !unreadable.empty()) return reportError(unreadable);
  // The inner block closes the store's stream before mergePrivate works on the same file.
  std::set<std::pair<INT, INT>> stored;
  {
    device::FileStream file = device::openFile(privateFilePath(folder.engineFolder()).c_str(), u"rb");
    PrivateEntryReader reader(file.get());
    PrivateEntryData entry;
    while (reader.next(entry)) stored.insert({entry.areaCode, entry.localNumber});
  }

  Plan plan;
  std::map<std::pair<INT, INT>, std::string> planned;
  for (const Contact& c : contacts) planContact(c, format, line.plan, stored, line.replace, planned, plan);
  // Written ahead of the merge, so the reasons for skipped numbers are shown even if the merge
  // fails.
  writeOut(plan.report);

  // With nothing to add the store is left untouched.
  if (!line.dryRun && !plan.additions.empty() && !mergePrivate(folder.engineFolder(), plan.additions, line.replace))
    return reportError(fill(tr("%1: cannot be written: %2; nothing imported"),
                            {folder.displayName(privateFilePath(folder.engineFolder())), std::strerror(errno)}));
  const std::string added = countText(plan.added, N_("%1 private subscriber"), N_("%1 private subscribers"));
  std::string summary = fill(line.dryRun ? tr("would add %1, would replace %2; skipped %3; not stored: %4, %5 (of %6 in %7)")
                                         : tr("added %1, replaced %2; skipped %3; not stored: %4, %5 (of %6 in %7)"),
                             {added, std::to_string(plan.replaced), std::to_string(plan.skipped),
                              countText(plan.refusedNumbers, N_("%1 number"), N_("%1 numbers")),
                              countText(plan.refusedContacts, N_("%1 contact"), N_("%1 contacts")),
                              countText(contacts.size(), N_("%1 contact"), N_("%1 contacts")), inputName}) +
                        "\n";
  writeOut(summary);
  // One skipped or refused item is enough for exitNotFound, in a dry run too. Importing the same
  // three numbers twice without --replace skips all three the second time and ends that way; an
  // input without contacts ends in success.
  bool whole = plan.skipped == 0 && plan.refusedNumbers == 0 && plan.refusedContacts == 0;
  return whole ? exitSuccess : exitNotFound;
}
