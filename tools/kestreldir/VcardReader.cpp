/*
 * Turns the bytes of vCard files into Contact records in one pass over the lines. readVcards joins
 * folded lines into a logical one, parseProperty cuts that into name, parameters and raw value,
 * and takeProperty decodes the value and puts it into the open Card, which END:VCARD closes
 * through finishCard. Decoding runs in a fixed order: quoted-printable to bytes, bytes in their
 * character set to UTF-16, then backslash escapes and ';' separators. The first problem ends the
 * reading, and the contacts gathered so far are dropped.
 */
#include "VcardReader.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_err.h>

#include <algorithm>
#include <cctype>
#include <optional>
#include <string>

#include "Utf8Text.h"
#include "messages/Messages.h"
#include "platform/Utf.h"

namespace {

struct Parameter {
  std::string name;  // upper case; TYPE for a bare 2.1 type such as CELL
  std::string value;
};

struct Property {
  std::uint64_t line = 0;
  std::string name;  // upper case, without its group
  std::vector<Parameter> parameters;
  std::string value;  // raw, still encoded
};

std::string upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Position of the first c outside double quotes, or npos.
std::size_t findUnquoted(std::string_view text, char c) {
  // A quote mark flips the state before the test, so in X="a:b":c the second colon is the one
  // found. A quote that is never closed hides whatever follows it, and the answer is npos.
  bool quoted = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '"') quoted = !quoted;
    if (!quoted && text[i] == c) return i;
  }
  return std::string_view::npos;
}

std::string unquote(std::string_view text) {
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"') text = text.substr(1, text.size() - 2);
  return std::string(text);
}

// The encodings a 2.1 file names bare ("TEL;CELL;ENCODING=..."), which are no types.
bool bareEncoding(const std::string& word) {
  return word == "QUOTED-PRINTABLE" || word == "BASE64" || word == "8BIT" || word == "7BIT" || word == "B";
}

// NAME;PARAM=VALUE;...:VALUE, a group before the name dropped. 0 when there is no colon.
int parseProperty(std::string_view text, std::uint64_t line, Property& property) {
  std::size_t colon = findUnquoted(text, ':');
  if (colon == std::string_view::npos) return 0;
  // readVcards parses into the same Property twice, so what the first parse left must go, or its
  // parameters would be listed double.
  property = {};
  property.line = line;
  property.value = std::string(text.substr(colon + 1));
  std::string_view head = text.substr(0, colon);
  std::size_t semicolon = findUnquoted(head, ';');
  std::string_view name = head.substr(0, semicolon);
  if (std::size_t dot = name.rfind('.'); dot != std::string_view::npos) name.remove_prefix(dot + 1);
  property.name = upper(name);
  while (semicolon != std::string_view::npos) {
    // semicolon is an index into head as it stands, so head is cut before the next search.
    // TEL;CELL;ENCODING=QUOTED-PRINTABLE yields TYPE with CELL, then ENCODING with
    // QUOTED-PRINTABLE; after the last word semicolon is npos and the loop ends.
    head.remove_prefix(semicolon + 1);
    semicolon = findUnquoted(head, ';');
    std::string_view word = head.substr(0, semicolon);
    std::size_t eq = word.find('=');
    if (eq == std::string_view::npos) {
      std::string bare = upper(word);
      property.parameters.push_back({bareEncoding(bare) ? "ENCODING" : "TYPE", bare});
    } else {
      property.parameters.push_back({upper(word.substr(0, eq)), unquote(word.substr(eq + 1))});
    }
  }
  return 1;
}

std::optional<std::string> parameter(const Property& property, std::string_view name) {
  for (const Parameter& p : property.parameters) {
    if (p.name == name) return p.value;
  }
  return std::nullopt;
}

bool quotedPrintable(const Property& property) {
  std::optional<std::string> encoding = parameter(property, "ENCODING");
  return encoding && upper(*encoding) == "QUOTED-PRINTABLE";
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Works on bytes, not characters: =C3=A9 becomes the two bytes C3 and A9, which make a letter only
// once the character set is applied. A '=' without two hex digits after it is kept as it stands.
std::string decodeQuotedPrintable(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '=') {
      int high = i + 1 < text.size() ? hexDigit(text[i + 1]) : -1;
      int low = i + 2 < text.size() ? hexDigit(text[i + 2]) : -1;
      if (high >= 0 && low >= 0) {
        out.push_back(static_cast<char>(high * 16 + low));
        i += 2;
        continue;
      }
    }
    out.push_back(text[i]);
  }
  return out;
}

// bytes in the named character set as UTF-16; nullopt when the set is unknown or the bytes
// are not text in it.
std::optional<std::u16string> convertCharset(const std::string& charset, std::string_view bytes, std::string& why) {
  std::string name = upper(charset);
  if (name == "UTF-8" || name == "UTF8") {
    if (!validUtf8(bytes)) {
      why = messages::tr("not valid UTF-8");
      return std::nullopt;
    }
    return platform::toUtf16(bytes);
  }
  UErrorCode status = U_ZERO_ERROR;
  UConverter* converter = ucnv_open(charset.c_str(), &status);
  if (U_FAILURE(status)) {
    if (converter) ucnv_close(converter);
    why = messages::fill(messages::tr("unknown CHARSET %1"), {charset});
    return std::nullopt;
  }
  // Opening can succeed and still leave a warning in status; it is cleared before status serves
  // the conversion.
  status = U_ZERO_ERROR;
  // By default ICU puts a substitute character for bytes it cannot map; with the stop callback the
  // conversion fails instead.
  ucnv_setToUCallBack(converter, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
  // Two UTF-16 units for each byte and two to spare: 10 bytes get 22 units. Should a conversion
  // need more, ICU reports an overflow as a failure and the value is refused, not cut short.
  std::u16string out(bytes.size() * 2 + 2, u'\0');
  int32_t n = ucnv_toUChars(converter, reinterpret_cast<UChar*>(out.data()), static_cast<int32_t>(out.size()),
                            bytes.data(), static_cast<int32_t>(bytes.size()), &status);
  ucnv_close(converter);
  if (U_FAILURE(status)) {
    why = messages::fill(messages::tr("not valid text in CHARSET %1"), {charset});
    return std::nullopt;
  }
  out.resize(static_cast<std::size_t>(n));
  return out;
}

// The property's value as text: quoted-printable decoded, then read in its CHARSET (UTF-8
// when none is named).
std::optional<std::u16string> decodedValue(const Property& property, std::string& why) {
  // The =XX codes stand for bytes of the CHARSET, so they are undone before the conversion.
  std::string bytes = quotedPrintable(property) ? decodeQuotedPrintable(property.value) : property.value;
  return convertCharset(parameter(property, "CHARSET").value_or("UTF-8"), bytes, why);
}

// A structured value's components (split at unescaped ';'), each unescaped: \\ \, \; \n.
std::vector<std::u16string> components(std::u16string_view value) {
  // Starts with one empty component, so an empty value gives one, not none. a\;b;c gives "a;b" and
  // "c": the character after a backslash is consumed with it and cannot split. A backslash at the
  // very end is kept.
  std::vector<std::u16string> parts(1);
  for (std::size_t i = 0; i < value.size(); ++i) {
    char16_t c = value[i];
    if (c == u'\\' && i + 1 < value.size()) {
      char16_t next = value[++i];
      parts.back().push_back(next == u'n' || next == u'N' ? u'\n' : next);
    } else if (c == u';') {
      parts.emplace_back();
    } else {
      parts.back().push_back(c);
    }
  }
  return parts;
}

std::u16string joined(const std::vector<std::u16string>& parts, std::u16string_view separator) {
  std::u16string out;
  for (const std::u16string& p : parts) {
    if (p.empty()) continue;
    if (!out.empty()) out += separator;
    out += p;
  }
  return out;
}

// For values without structure: the split serves the unescaping, and the ';' is put back. Empty
// components drop out in joined, so a;;b becomes a;b.
std::u16string text(std::u16string_view value) { return joined(components(value), u";"); }

// Gathers repeated TYPE parameters and comma lists alike, in file order and lower case:
// TEL;CELL;TYPE=HOME,VOICE gives "cell,home,voice". Duplicates stay.
std::string types(const Property& property) {
  std::string out;
  for (const Parameter& p : property.parameters) {
    if (p.name != "TYPE") continue;
    std::string_view list = p.value;
    while (!list.empty()) {
      std::size_t comma = list.find(',');
      std::string one = lower(list.substr(0, comma));
      if (!one.empty()) out += (out.empty() ? "" : ",") + one;
      if (comma == std::string_view::npos) break;
      list.remove_prefix(comma + 1);
    }
  }
  return out;
}

// The card between its BEGIN and END. The three names are kept apart because they may come in any
// order, and finishCard can choose among them only at the end.
struct Card {
  Contact contact;
  std::u16string formattedName, structuredName, organisation;
  bool hasAddress = false;
  bool threeOrLater = false;  // folding drops the blank that begins a continuation
};

// Takes what a contact needs of one property; 0 with why when its value cannot be read.
int takeProperty(const Property& property, Card& card, std::string& why) {
  const std::string& n = property.name;
  if (n == "VERSION") {
    // Whatever is not exactly 2.1 counts as later. The flag acts on the lines joined after this
    // one; a card without VERSION is folded as 2.1.
    card.threeOrLater = property.value != "2.1";
    return 1;
  }
  // Leaves before decoding, so an unknown CHARSET on a property that is not used does not refuse
  // the input.
  if (n != "FN" && n != "N" && n != "ORG" && n != "TEL" && n != "ADR") return 1;
  std::optional<std::u16string> value = decodedValue(property, why);
  if (!value) return 0;
  if (n == "FN") {
    card.formattedName = text(*value);
  } else if (n == "N") {
    // Family, given, additional, prefixes, suffixes: written in the Vietnamese order, family
    // name first, as the directory writes names.
    std::vector<std::u16string> p = components(*value);
    // Missing components become empty and surplus ones go, so the five indexes below exist.
    // Tran;Minh;Quoc;Dr gives "Dr Tran Quoc Minh", the empty suffix skipped by joined.
    p.resize(5);
    card.structuredName = joined({p[3], p[0], p[2], p[1], p[4]}, u" ");
  } else if (n == "ORG") {
    card.organisation = joined(components(*value), u" ");
  } else if (n == "TEL") {
    std::u16string number = text(*value);
    if (number.find_first_not_of(u" \t") != std::u16string::npos)
      card.contact.phones.push_back({number, types(property)});
  } else if (n == "ADR" && !card.hasAddress) {
    // The first ADR wins, even an empty one; a repeated FN, N or ORG replaces the earlier.
    card.hasAddress = true;
    card.contact.address = joined(components(*value), u", ");
  }
  return 1;
}

void finishCard(Card& card, std::vector<Contact>& contacts) {
  Contact& c = card.contact;
  c.name = !card.formattedName.empty()    ? card.formattedName
           : !card.structuredName.empty() ? card.structuredName
                                          : card.organisation;
  contacts.push_back(std::move(c));
}

bool blank(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c == ' ' || c == '\t'; });
}

}  // namespace

int readVcards(std::string_view bytes, std::vector<Contact>& contacts, InputProblem& problem) {
  contacts.clear();
  std::vector<InputLine> lines = inputLines(bytes);
  std::optional<Card> card;
  auto refuse = [&](std::uint64_t line, std::string message) {
    problem = {line, std::move(message)};
    contacts.clear();
    return 0;
  };
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::uint64_t first = lines[i].number;
    std::string logical(lines[i].text);
    if (logical.empty() || blank(logical)) continue;
    Property property;
    // Continuations: a line that begins with a blank, and after a quoted-printable line that
    // ends in '=' the next line whatever it holds. The parameters are on the first line.
    const bool qp = parseProperty(logical, first, property) && quotedPrintable(property);
    while (i + 1 < lines.size()) {
      std::string_view next = lines[i + 1].text;
      // Tested anew on the grown line, so a chain of soft breaks is followed to its end. The '='
      // goes and the next line is added whole: "=C3=" and "=A9" become "=C3=A9", leading blanks
      // included.
      bool softBreak = qp && !logical.empty() && logical.back() == '=';
      if (softBreak) {
        logical.pop_back();
        logical += next;
      } else if (!next.empty() && (next[0] == ' ' || next[0] == '\t')) {
        // "NOTE:ab" followed by " cd" becomes "NOTE:abcd" in a 3.0 card and "NOTE:ab cd" in a 2.1
        // card, where the blank belongs to the text.
        logical += card && card->threeOrLater ? next.substr(1) : next;
      } else {
        break;
      }
      ++i;
    }
    if (!parseProperty(logical, first, property)) {
      return refuse(
          first, card ? messages::tr("no ':' between a property's name and its value")
                     : messages::tr("not a vCard line (BEGIN:VCARD expected)"));
    }
    std::string value = upper(property.value);
    if (property.name == "BEGIN" && value == "VCARD") {
      if (card)
        return refuse(first,
                      messages::fill(messages::tr("BEGIN:VCARD before the END:VCARD of the card of line %1"),
                                     {std::to_string(card->contact.line)}));
      card.emplace();
      card->contact.line = first;
      continue;
    }
    if (!card) return refuse(first, messages::tr("outside a vCard (BEGIN:VCARD expected)"));
    if (property.name == "END" && value == "VCARD") {
      finishCard(*card, contacts);
      card.reset();
      continue;
    }
    // Values in a CHARSET are read in it; everything else is UTF-8.
    if (!parameter(property, "CHARSET") && !validUtf8(logical))
      return refuse(first, messages::fill(messages::tr("%1: not valid UTF-8 (nor in a CHARSET that the line names)"), {property.name}));
    std::string why;
    if (!takeProperty(property, *card, why)) return refuse(first, property.name + ": " + why);
  }
  // Refused at the line of its BEGIN; the complete cards before it are dropped too.
  if (card) return refuse(card->contact.line, messages::tr("the vCard that begins here has no END:VCARD"));
  if (contacts.empty()) return refuse(0, messages::tr("no vCard in the input (BEGIN:VCARD expected)"));
  return 1;
}
