#include "directory/ReportedNumber.h"

#include <string_view>

#include "directory/AreaCodeTable.h"
#include "directory/DirectoryStore.h"
#include "directory/MobileNetwork.h"
#include "directory/NumberParser.h"
#include "directory/PhoneNumberModule.h"
#include "directory/SubscriberRecord.h"
#include "directory/TodaysAreaCodes.h"

namespace {

// Longer texts are no number of anyone's; the bound keeps the work per text small.
constexpr std::size_t textLimit = 256;
// E.164 allows fifteen digits; with "00" in front seventeen.
constexpr std::size_t digitLimit = 17;
// A national number of Vietnam has at most ten digits (today's fixed lines, the old mobiles).
constexpr std::size_t nationalLimit = 10;
constexpr int vietnam = 84;
constexpr std::size_t mobileKeyAreaDigits = 4;

std::size_t textLength(LPCWSTR text) {
  std::size_t n = 0;
  while (n <= textLimit && text[n] != 0) ++n;
  return n;
}

char16_t lower(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; }

bool startsWithNoCase(std::u16string_view text, std::u16string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t k = 0; k < prefix.size(); ++k) {
    if (lower(text[k]) != prefix[k]) return false;
  }
  return true;
}

// The number part of a URI: a tel: URI's number, a sip: or sips: URI's user part; parameters
// dropped.
std::u16string_view numberPart(std::u16string_view text) {
  bool sip = false;
  if (startsWithNoCase(text, u"tel:")) {
    text.remove_prefix(4);
  } else if (startsWithNoCase(text, u"sip:")) {
    text.remove_prefix(4);
    sip = true;
  } else if (startsWithNoCase(text, u"sips:")) {
    text.remove_prefix(5);
    sip = true;
  } else {
    return text;
  }
  if (sip) text = text.substr(0, text.find(u'@'));
  return text.substr(0, text.find(u';'));
}

bool isSeparator(char16_t c) {
  switch (c) {
    case u' ':
    case u'\t':
    case u'.':
    case u'-':
    case u'(':
    case u')':
    case u'[':
    case u']':
    case u'/':
    case u'\u00A0':
    case u'\u2010':
    case u'\u2011':
    case u'\u2012':
    case u'\u2013':
    case u'\u2014':
    case u'\u202F':
      return true;
    default:
      return false;
  }
}

// "+" and digits, or empty when the text holds anything but a number and its separators.
std::string dialString(std::u16string_view text) {
  std::string out;
  for (char16_t c : text) {
    if (c >= u'0' && c <= u'9') {
      if (out.size() == digitLimit + 1) return {};
      out += static_cast<char>(c);
    } else if (c == u'+' && out.empty()) {
      out += '+';
    } else if (!isSeparator(c)) {
      return {};
    }
  }
  if (out == "+") return {};
  return out;
}

// The national part of a dial string that names Vietnam's country code or a trunk 0 (or "84"
// before what would be an eleven-digit mobile of before 2018), for the old mobiles' renumbering.
bool vietnameseNational(const std::string& dial, std::string& national) {
  for (std::string_view prefix : {"+84", "0084"}) {
    if (dial.starts_with(prefix)) {
      national = dial.substr(prefix.size());
      return true;
    }
  }
  if (dial.starts_with("00")) return false;
  if (dial.starts_with("0")) {
    national = dial.substr(1);
    return true;
  }
  if (dial.starts_with("84") && dial.size() == 2 + nationalLimit && dial[2] == '1') {
    national = dial.substr(2);
    return true;
  }
  return false;
}

std::u16string ascii(std::string_view text) { return {text.begin(), text.end()}; }

INT digitsValue(std::string_view digits) {
  INT value = 0;
  for (char c : digits) value = value * 10 + (c - '0');
  return value;
}

// "024 3825 1234" shown as "(024) 3825 1234".
std::u16string bracketedAreaCode(const std::string& national) {
  std::size_t space = national.find(' ');
  if (space == std::string::npos) return ascii(national);
  return u"(" + ascii(national.substr(0, space)) + u")" + ascii(national.substr(space));
}

// The national form as the library groups it, and the E.164 form.
void setTodaysForms(const ParsedPhoneNumber& parsed, bool fixedLine, ReportedNumber& out) {
  out.shown = fixedLine ? bracketedAreaCode(parsed.formatted) : ascii(parsed.formatted);
  out.e164 = ascii("+84" + std::string(parsed.national));
}

// Today's fixed-line area codes have two or three digits.
bool beginsWithTodaysCode(const std::string& national) {
  for (std::size_t length : {2, 3}) {
    if (national.size() < length) continue;
    if (TodaysAreaCodes::rowOf(digitsValue(std::string_view(national).substr(0, length))) >= 0) return true;
  }
  return false;
}

// A number valid today only in the old plan (no 2017 area code begins it, none of today's
// numbers is it): read as the directory reads it, shown in today's form where it has one.
void readOldNumber(ParsePhoneNumberFunction parse, const std::string& national, ReportedNumber& out) {
  std::u16string trunked = u"0" + ascii(national);
  out.row = parseNumber(trunked.c_str(), out.areaCode, out.localNumber);
  if (out.row < 0) return;
  out.kind = NumberKind::fixedLine;
  const int today = TodaysAreaCodes::todaysCode(out.row);
  if (today == 0) return;
  const std::string local = national.substr(std::to_string(out.areaCode).size());
  ParsedPhoneNumber renumbered{};
  if (!parse(("+84" + std::to_string(today) + local).c_str(), &renumbered)) return;
  if (renumbered.type != phoneNumberFixedLine) return;
  setTodaysForms(renumbered, true, out);
}

ReportedNumber readTodaysNumber(LPCWSTR text) {
  ReportedNumber out;
  if (text == nullptr) return out;
  const std::size_t length = textLength(text);
  if (length > textLimit) return out;
  std::string dial = dialString(numberPart({text, length}));
  if (dial.empty()) return out;
  std::string national;
  if (vietnameseNational(dial, national) && TodaysAreaCodes::renumberOldMobile(national)) dial = "+84" + national;

  const ParsePhoneNumberFunction parse = phoneNumberParser();
  ParsedPhoneNumber parsed{};
  if (parse == nullptr || !parse(dial.c_str(), &parsed)) return out;
  if (parsed.countryCode != vietnam) return out;
  national = parsed.national;
  if (national.empty() || national.size() > nationalLimit) return out;

  switch (parsed.type) {
    case phoneNumberUnknown:
      // The library keeps the trunk 0 of a number too short to be one of today's.
      if (national[0] == '0') national.erase(0, 1);
      // Under today's plan a 2017 code wins over the old code it begins with.
      if (!national.empty() && national[0] != '0' && !beginsWithTodaysCode(national))
        readOldNumber(parse, national, out);
      return out;
    case phoneNumberFixedLine:
    case phoneNumberFixedOrMobile: {
      setTodaysForms(parsed, true, out);
      // The national form's first group is the trunk 0 and the area code, as the library
      // reads the area code's length itself.
      const std::string_view formatted = parsed.formatted;
      const std::size_t firstGroup = formatted.find(' ');
      if (firstGroup == std::string_view::npos || formatted[0] != '0' || firstGroup < 2 || firstGroup > national.size())
        return out;
      const std::size_t codeLength = firstGroup - 1;
      out.row = TodaysAreaCodes::rowOf(digitsValue(std::string_view(national).substr(0, codeLength)));
      if (out.row < 0) return out;
      out.kind = NumberKind::fixedLine;
      out.areaCode = AreaCodeTable::code(out.row);
      out.localNumber = digitsValue(std::string_view(national).substr(codeLength));
      return out;
    }
    case phoneNumberMobile:
      setTodaysForms(parsed, false, out);
      if (!mobilePrivateKey(ascii(national), out.areaCode, out.localNumber)) return out;
      out.kind = NumberKind::mobile;
      out.network = mobileNetworkOf(national);
      return out;
    default:
      return out;
  }
}

}  // namespace

bool todaysPlanReadable(std::string& why) {
  if (phoneNumberParser() != nullptr) return true;
  why = phoneNumberModuleError();
  return false;
}

ReportedNumber readReportedNumber(LPCWSTR text, NumberPlan plan) {
  if (plan == NumberPlan::today) return readTodaysNumber(text);
  ReportedNumber out;
  if (text == nullptr) return out;
  out.row = parseNumber(text, out.areaCode, out.localNumber);
  if (out.row >= 0) {
    out.kind = NumberKind::fixedLine;
  } else {
    out.tooLarge = localNumberTooLarge(text);
  }
  return out;
}

int lookupReportedNumber(DirectoryStore& store, const ReportedNumber& number, SubscriberRecord& record) {
  switch (number.kind) {
    case NumberKind::fixedLine:
      return store.lookup(number.areaCode, number.localNumber, record);
    case NumberKind::mobile:
      return store.findPrivate(number.areaCode, number.localNumber, record);
    default:
      return 0;
  }
}

ReportedNumber todaysReadingOf(INT areaCode, INT localNumber) {
  if (areaCode <= 0 || localNumber < 0) return {};
  const std::string local = std::to_string(localNumber);
  if (areaCode >= 1000) {
    const std::u16string text = ascii("0" + std::to_string(areaCode) + local);
    ReportedNumber read = readTodaysNumber(text.c_str());
    return read.kind == NumberKind::mobile ? read : ReportedNumber();
  }
  const int today = TodaysAreaCodes::todaysCode(AreaCodeTable::rowOf(areaCode));
  if (today == 0) return {};
  const std::u16string text = ascii("+84" + std::to_string(today) + local);
  ReportedNumber read = readTodaysNumber(text.c_str());
  return read.kind == NumberKind::fixedLine ? read : ReportedNumber();
}

std::u16string todaysFormOf(INT areaCode, INT localNumber) { return todaysReadingOf(areaCode, localNumber).shown; }

bool mobilePrivateKey(std::u16string_view nationalNumber, INT& areaCode, INT& localNumber) {
  constexpr std::size_t mobileDigits = 9;
  if (nationalNumber.size() != mobileDigits || nationalNumber[0] == u'0') return false;
  for (char16_t c : nationalNumber) {
    if (c < u'0' || c > u'9') return false;
  }
  std::size_t split = mobileKeyAreaDigits;
  // The local part may not begin with 0, which its decimal form would lose; a last "0" alone
  // keeps its form.
  while (split + 1 < mobileDigits && nationalNumber[split] == u'0') ++split;
  std::string digits(nationalNumber.begin(), nationalNumber.end());
  areaCode = digitsValue(std::string_view(digits).substr(0, split));
  localNumber = digitsValue(std::string_view(digits).substr(split));
  return true;
}
