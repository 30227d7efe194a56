/*
 * Turns the bytes of a CSV address book into contacts. The header row is classified once:
 * contactColumn gives each column its kind, addressGroup the words it shares with other parts of
 * the same address. Each later row is read by those two parallel lists, first for names, numbers
 * and a base address, then again for the city and country columns of that address. A refused input
 * leaves no contacts, since one bad row discards those before it.
 */
#include "CsvContacts.h"

#include <unicode/uchar.h>

#include <cctype>
#include <string>

#include "CsvReader.h"
#include "messages/Messages.h"
#include "platform/Utf.h"

namespace {

// A header in lower case ("Địa chỉ" as "địa chỉ"), underscores as blanks, trimmed.
std::string folded(std::string_view text) {
  // Folding goes through UTF-16 because byte-wise lower-casing would miss letters such as Đ.
  std::u16string wide = platform::toUtf16(text);
  for (char16_t& c : wide) c = c == u'_' ? u' ' : static_cast<char16_t>(u_tolower(c));
  std::string out = platform::toUtf8(wide);
  while (!out.empty() && out.back() == ' ') out.pop_back();
  std::size_t start = out.find_first_not_of(' ');
  return start == std::string::npos ? std::string() : out.substr(start);
}

bool has(const std::string& text, std::string_view part) { return text.find(part) != std::string::npos; }
bool endsWith(const std::string& text, std::string_view end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

std::u16string trimmed(std::u16string text) {
  while (!text.empty() && (text.back() == u' ' || text.back() == u'\t')) text.pop_back();
  std::size_t start = text.find_first_not_of(u" \t");
  return start == std::u16string::npos ? std::u16string() : text.substr(start);
}

void append(std::u16string& out, const std::u16string& part, std::u16string_view separator) {
  if (part.empty()) return;
  if (!out.empty()) out += separator;
  out += part;
}

// The place an address column's part belongs to: a street, a city and a country with the same
// words before them ("Home Street", "Home City"; "Address 1 - Street", "Address 1 - City").
bool isLocality(const std::string& h) {
  // A part must be the whole header or follow a blank or slash, so "home city" and
  // "state/province" match while "velocity" and "estate" do not.
  for (std::string_view part : {"city", "state", "region", "country", "province"}) {
    if (h == part || endsWith(h, " " + std::string(part)) || endsWith(h, "/" + std::string(part))) return true;
  }
  return false;
}

// The last word is cut off with the blanks and hyphens before it: "Address 1 - City" gives
// "address 1", "Home Street" gives "home". A one-word header gives an empty group, so plain
// "Street" and "City" still belong together.
std::string addressGroup(std::string_view header) {
  std::string h = folded(header);
  std::size_t last = h.find_last_of(" -");
  h = last == std::string::npos ? std::string() : h.substr(0, last);
  while (!h.empty() && (h.back() == ' ' || h.back() == '-')) h.pop_back();
  return h;
}

}  // namespace

ContactColumn contactColumn(std::string_view header) {
  const std::string h = folded(header);
  // These go first because their headers contain words tested below: "E-mail Address" would pass
  // for an address and "Phonetic Name" for a phone.
  if (has(h, "e-mail") || has(h, "email") || has(h, "web") || has(h, "phonetic") || has(h, "yomi"))
    return ContactColumn::other;
  if (h == "name" || h == "full name" || h == "display name" || h == "contact name" || h == "tên" || h == "họ tên" ||
      h == "họ và tên" || h == "tên thuê bao")
    return ContactColumn::name;
  if (h == "first name" || h == "given name") return ContactColumn::givenName;
  if (h == "middle name" || h == "additional name") return ContactColumn::middleName;
  if (h == "last name" || h == "family name" || h == "surname") return ContactColumn::familyName;
  if (has(h, "phone") || has(h, "mobile") || has(h, "tel") || has(h, "điện thoại") || has(h, "di động") ||
      h == "number" || h == "số máy" || h == "pager" || has(h, "fax")) {
    if (endsWith(h, "type") || endsWith(h, "label")) return ContactColumn::phoneType;
    return ContactColumn::phone;
  }
  // Tested before the address words, or "Address 1 - City" would become other below and the city
  // would be lost.
  if (isLocality(h)) return ContactColumn::locality;
  if (has(h, "address") || has(h, "địa chỉ")) {
    // "Home Address" and "Address 1 - Formatted" hold a whole address. Any other header with " - "
    // names one part of it, of which the street is kept and a postal code, for example, becomes
    // other.
    if (endsWith(h, "formatted") || !has(h, " - ")) return ContactColumn::address;
    if (endsWith(h, "street")) return ContactColumn::street;
    return ContactColumn::other;
  }
  if (endsWith(h, "street")) return ContactColumn::street;
  return ContactColumn::other;
}

int readCsvContacts(std::string_view bytes, std::vector<Contact>& contacts, InputProblem& problem) {
  contacts.clear();
  std::vector<CsvRecord> records;
  if (!readCsvRecords(bytes, csvDelimiter(bytes), records, problem)) return 0;
  if (records.empty()) {
    problem = {0, messages::tr("no header row")};
    return 0;
  }
  std::vector<ContactColumn> columns;
  std::vector<std::string> groups;
  bool anyPhone = false;
  for (const std::string& h : records[0].fields) {
    columns.push_back(contactColumn(h));
    groups.push_back(addressGroup(h));
    anyPhone = anyPhone || columns.back() == ContactColumn::phone;
  }
  if (!anyPhone) {
    problem = {records[0].line, messages::tr("the header row names no phone column (such as Phone, Mobile Phone, Số điện thoại)")};
    return 0;
  }
  for (std::size_t r = 1; r < records.size(); ++r) {
    const CsvRecord& record = records[r];
    // A shorter row is accepted, its missing cells simply not visited; a longer one would index
    // past columns.
    if (record.fields.size() > columns.size()) {
      problem = {record.line, messages::fill(messages::tr("%1 fields, more than the header's %2"),
                                            {std::to_string(record.fields.size()), std::to_string(columns.size())})};
      contacts.clear();
      return 0;
    }
    Contact c;
    c.line = record.line;
    std::u16string given, middle, family, street;
    std::string phoneType;
    // The address's street with its city and country, unless a formatted address holds them.
    std::size_t addressColumn = columns.size(), streetColumn = columns.size();
    for (std::size_t k = 0; k < record.fields.size(); ++k) {
      std::u16string value = trimmed(platform::toUtf16(record.fields[k]));
      switch (columns[k]) {
        case ContactColumn::name:
          if (c.name.empty()) c.name = value;
          break;
        case ContactColumn::givenName:
          given = value;
          break;
        case ContactColumn::middleName:
          middle = value;
          break;
        case ContactColumn::familyName:
          family = value;
          break;
        case ContactColumn::phoneType:
          phoneType = platform::toUtf8(value);
          break;
        case ContactColumn::phone: {
          // Several numbers of one kind share a cell: "0912 345 678 ::: 024 3825 1234".
          std::u16string_view rest = value;
          while (!rest.empty()) {
            // Without a separator the whole rest is one number and the loop ends. For "a ::: b"
            // the first pass takes "a" and the second "b"; blank pieces are skipped.
            std::size_t sep = rest.find(u":::");
            std::u16string one = trimmed(std::u16string(rest.substr(0, sep)));
            if (!one.empty()) c.phones.push_back({one, phoneType});
            if (sep == std::u16string_view::npos) break;
            rest.remove_prefix(sep + 3);
          }
          // Used up by this column, so a later phone column without a type of its own does not
          // inherit it.
          phoneType.clear();
          break;
        }
        case ContactColumn::address:
          if (c.address.empty() && !value.empty()) {
            c.address = value;
            addressColumn = k;
          }
          break;
        case ContactColumn::street:
          if (street.empty() && !value.empty()) {
            street = value;
            streetColumn = k;
          }
          break;
        case ContactColumn::locality:
        case ContactColumn::other:
          break;
      }
    }
    if (c.name.empty()) {
      // The directory's order: family name first.
      append(c.name, family, u" ");
      append(c.name, middle, u" ");
      append(c.name, given, u" ");
    }
    if (c.address.empty()) {
      c.address = street;
      // When the row has no street either, this stays columns.size(), and no city is added to an
      // empty address.
      addressColumn = streetColumn;
    }
    // A second pass, because a city column may stand before its street. "Home Street" with 12 Main
    // and "Home City" with Hue give "12 Main, Hue"; a city of another group is left out, and a
    // formatted address gets no additions.
    if (addressColumn < columns.size() && !endsWith(folded(records[0].fields[addressColumn]), "formatted")) {
      for (std::size_t k = 0; k < record.fields.size(); ++k) {
        if (columns[k] == ContactColumn::locality && groups[k] == groups[addressColumn])
          append(c.address, trimmed(platform::toUtf16(record.fields[k])), u", ");
      }
    }
    contacts.push_back(std::move(c));
  }
  return 1;
}
