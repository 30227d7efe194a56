#include "directory/ReportedNumber.h"

#include <phonenumbers/phonenumber.pb.h>
#include <phonenumbers/phonenumberutil.h>

#include <string_view>

#include "directory/AreaCodeTable.h"
#include "directory/DirectoryStore.h"
#include "directory/MobileNetwork.h"
#include "directory/NumberParser.h"
#include "directory/SubscriberRecord.h"
#include "directory/TodaysAreaCodes.h"

namespace {

using i18n::phonenumbers::PhoneNumber;
using i18n::phonenumbers::PhoneNumberUtil;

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

void setTodaysForms(const PhoneNumberUtil& util, const PhoneNumber& number, bool fixedLine, ReportedNumber& out) {
  std::string formatted;
  util.Format(number, PhoneNumberUtil::NATIONAL, &formatted);
  out.shown = fixedLine ? bracketedAreaCode(formatted) : ascii(formatted);
  util.Format(number, PhoneNumberUtil::E164, &formatted);
  out.e164 = ascii(formatted);
}

// A number valid today only in the old plan (no 2017 area code begins it, none of today's
// numbers is it): read as the directory reads it, shown in today's form where it has one.
void readOldNumber(const PhoneNumberUtil& util, const std::string& national, ReportedNumber& out) {
  std::u16string trunked = u"0" + ascii(national);
  out.row = parseNumber(trunked.c_str(), out.areaCode, out.localNumber);
  if (out.row < 0) return;
  out.kind = NumberKind::fixedLine;
  const int today = TodaysAreaCodes::todaysCode(out.row);
  if (today == 0) return;
  const std::string local = national.substr(std::to_string(out.areaCode).size());
  PhoneNumber renumbered;
  if (util.Parse("+84" + std::to_string(today) + local, "VN", &renumbered) != PhoneNumberUtil::NO_PARSING_ERROR)
    return;
  if (util.GetNumberType(renumbered) != PhoneNumberUtil::FIXED_LINE) return;
  setTodaysForms(util, renumbered, true, out);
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

  const PhoneNumberUtil& util = *PhoneNumberUtil::GetInstance();
  PhoneNumber number;
  if (util.Parse(dial, "VN", &number) != PhoneNumberUtil::NO_PARSING_ERROR) return out;
  if (number.country_code() != vietnam) return out;
  // The library adds to what the string holds.
  national.clear();
  util.GetNationalSignificantNumber(number, &national);
  if (national.empty() || national.size() > nationalLimit) return out;

  if (!util.IsValidNumber(number)) {
    // The library keeps the trunk 0 of a number too short to be one of today's.
    if (national[0] == '0') national.erase(0, 1);
    // Under today's plan the 2017 codes win over the old codes they begin with.
    if (!national.empty() && national[0] != '2' && national[0] != '0') readOldNumber(util, national, out);
    return out;
  }
  switch (util.GetNumberType(number)) {
    case PhoneNumberUtil::FIXED_LINE:
    case PhoneNumberUtil::FIXED_LINE_OR_MOBILE: {
      setTodaysForms(util, number, true, out);
      const int codeLength = util.GetLengthOfGeographicalAreaCode(number);
      if (codeLength <= 0) return out;
      out.row = TodaysAreaCodes::rowOf(digitsValue(std::string_view(national).substr(0, codeLength)));
      if (out.row < 0) return out;
      out.kind = NumberKind::fixedLine;
      out.areaCode = AreaCodeTable::code(out.row);
      out.localNumber = digitsValue(std::string_view(national).substr(codeLength));
      return out;
    }
    case PhoneNumberUtil::MOBILE:
      setTodaysForms(util, number, false, out);
      if (!mobilePrivateKey(ascii(national), out.areaCode, out.localNumber)) return out;
      out.kind = NumberKind::mobile;
      out.network = mobileNetworkOf(national);
      return out;
    default:
      return out;
  }
}

}  // namespace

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
