#include "ContactNumber.h"

#include "directory/AreaCodeTable.h"
#include "directory/ReportedNumber.h"
#include "directory/TodaysAreaCodes.h"
#include "messages/Messages.h"

namespace {

constexpr INT kSmallestNumber = 99999;

bool isTelUri(std::u16string_view text) {
  return text.size() >= 4 && (text[0] | 0x20) == u't' && (text[1] | 0x20) == u'e' && (text[2] | 0x20) == u'l' &&
         text[3] == u':';
}

}  // namespace

int storableNumber(std::u16string_view text, NumberPlan plan, INT& areaCode, INT& localNumber, std::string& why) {
  // Address books write numbers with separators ("04 3825 1234", "(08) 3812-3456"), which the
  // directory's plan reads as the end of the number; its digits are the number. Today's
  // plan reads every such form itself.
  // A tel: URI's parameters (";ext=12") are no part of the number, and the international
  // prefix 00 is the "+" the directory's plan reads.
  std::u16string number(text);
  if (plan == NumberPlan::directory) {
    std::u16string_view rest = text;
    if (isTelUri(rest)) rest = rest.substr(4, rest.find(u';', 4) - 4);
    std::u16string digits;
    for (char16_t c : rest) {
      if ((c >= u'0' && c <= u'9') || (c == u'+' && digits.empty())) digits.push_back(c);
    }
    if (digits.rfind(u"00", 0) == 0) digits.replace(0, 2, u"+");
    number = digits;
  }
  const ReportedNumber read = readReportedNumber(number.c_str(), plan);
  if (read.kind == NumberKind::mobile) {
    areaCode = read.areaCode;
    localNumber = read.localNumber;
    return 1;
  }
  if (read.tooLarge) {
    why = messages::tr("the local number does not fit in 32 bits");
    return 0;
  }
  if (read.row < 0) {
    const NumberKind today = plan == NumberPlan::directory
                                 ? readReportedNumber(std::u16string(text).c_str(), NumberPlan::today).kind
                                 : NumberKind::unknown;
    if (today == NumberKind::mobile)
      why = messages::tr("a mobile number, which the directory's plan does not know (--plan today stores it)");
    else if (today == NumberKind::fixedLine)
      why = messages::tr("a number of today's plan, which the directory's plan does not know (--plan today stores it)");
    else
      why = messages::tr("no known area code");
    return 0;
  }
  if (read.localNumber < kSmallestNumber) {
    why = messages::fill(messages::tr("the local number %1 is below 99999, which the private editor refuses"),
                         {std::to_string(read.localNumber)});
    return 0;
  }
  areaCode = read.areaCode;
  localNumber = read.localNumber;
  return 1;
}

namespace {

// Today's area codes run from 20 to 299 (024, 0215).
constexpr int kFirstTodaysCode = 20;
constexpr int kLastTodaysCode = 299;

// A today's area code whose province's files are those of areaCode, or 0. Where two provinces
// share the old code (023: Điện Biên 0215 and Lai Châu 0213) either reads back to it.
int todaysCodeOf(INT areaCode) {
  const int row = AreaCodeTable::rowOf(areaCode);
  if (row < 0) return 0;
  if (int unique = TodaysAreaCodes::todaysCode(row)) return unique;
  for (int code = kFirstTodaysCode; code <= kLastTodaysCode; ++code) {
    const int r = TodaysAreaCodes::rowOf(code);
    if (r >= 0 && AreaCodeTable::code(r) == areaCode) return code;
  }
  return 0;
}

}  // namespace

std::string fullNumberText(INT areaCode, INT localNumber, NumberPlan plan) {
  // A province keeps its subscribers' local numbers under today's area code; Hà Tây, whose
  // numbers changed with its merger, has none and keeps its old form.
  const int today = plan == NumberPlan::today ? todaysCodeOf(areaCode) : 0;
  return "0" + std::to_string(today > 0 ? today : areaCode) + std::to_string(localNumber);
}
