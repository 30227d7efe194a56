// Numbers as lines report them, read by both plans: nothing is read past the text, the
// directory's plan is parseNumber's reading, and today's plan answers only with a row and its
// own code, or a mobile whose key writes its ten-digit number, or nobody.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "directory/AreaCodeTable.h"
#include "directory/NumberParser.h"
#include "directory/ReportedNumber.h"

namespace {

void check(const std::u16string& text) {
  INT areaCode = -7, localNumber = -7;
  const int row = parseNumber(text.c_str(), areaCode, localNumber);
  const ReportedNumber old = readReportedNumber(text.c_str(), NumberPlan::directory);
  if (old.row != row || (row >= 0 && (old.areaCode != areaCode || old.localNumber != localNumber))) std::abort();
  if (!old.shown.empty() || !old.e164.empty()) std::abort();

  const ReportedNumber today = readReportedNumber(text.c_str(), NumberPlan::today);
  switch (today.kind) {
    case NumberKind::fixedLine:
      if (today.row < 0 || today.row >= AreaCodeTable::rowCount) std::abort();
      if (AreaCodeTable::code(today.row) != today.areaCode || today.localNumber < 0) std::abort();
      if (!today.e164.empty() && today.e164.rfind(u"+84", 0) != 0) std::abort();
      break;
    case NumberKind::mobile: {
      if (today.row != -1 || today.areaCode < 1000 || today.localNumber < 0) std::abort();
      const std::string digits = "0" + std::to_string(today.areaCode) + std::to_string(today.localNumber);
      if (digits.size() != 10 || today.e164 != u"+84" + std::u16string(digits.begin() + 1, digits.end())) std::abort();
      break;
    }
    case NumberKind::unknown:
      if (today.row != -1 || today.identifiable()) std::abort();
      break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::u16string text;
  for (std::size_t i = 0; i + 1 < size; i += 2) text.push_back(static_cast<char16_t>(data[i] | (data[i + 1] << 8)));
  // Single bytes as units too, so that digit texts, URIs and separators are found quickly.
  std::u16string narrow(data, data + size);
  for (const std::u16string& t : {text, narrow}) check(t.substr(0, t.find(u'\0')));
  return 0;
}
