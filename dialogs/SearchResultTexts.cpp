#include "dialogs/SearchResultTexts.h"

#include <string_view>

#include "directory/AreaCodeTable.h"
#include "directory/ReportedNumber.h"
#include "directory/SubscriberRecord.h"
#include "resources/ProgramTexts.h"

namespace {

std::u16string decimal(long long value) {
  const std::string digits = std::to_string(value);
  return std::u16string(digits.begin(), digits.end());
}

// A text field up to its terminator or its capacity, whichever comes first.
std::u16string_view field(const WCHAR (&text)[SubscriberRecord::textCapacity]) {
  std::size_t n = 0;
  while (n < SubscriberRecord::textCapacity && text[n] != 0) ++n;
  return std::u16string_view(text, n);
}

// Expands the %s of format in order with texts.
std::u16string expand(std::u16string_view format, std::initializer_list<std::u16string_view> texts) {
  std::u16string out;
  auto next = texts.begin();
  for (std::size_t i = 0; i < format.size(); ++i) {
    if (format[i] == u'%' && i + 1 < format.size() && format[i + 1] == u's' && next != texts.end()) {
      out += *next++;
      ++i;
    } else {
      out += format[i];
    }
  }
  return out;
}

// The request's row names the province of the searched area, which two rows may share; a
// private result of another area is named by its own area's row.
int provinceRow(const SubscriberRecord& record, int provinceIndex) {
  if (record.areaCode == AreaCodeTable::code(provinceIndex)) return provinceIndex;
  const int own = AreaCodeTable::rowOf(record.areaCode);
  return own >= 0 ? own : provinceIndex;
}

}  // namespace

std::u16string resultListLine(const SubscriberRecord& record, NumberPlan plan) {
  std::u16string number = plan == NumberPlan::today ? todaysFormOf(record.areaCode, record.localNumber) : u"";
  if (number.empty()) number = u"0" + decimal(record.areaCode) + decimal(record.localNumber);
  return number + u".-" + std::u16string(field(record.name));
}

std::u16string resultDetails(const SubscriberRecord& record, int provinceIndex) {
  return expand(ProgramText::subscriberFoundTight, {field(record.name), field(record.address),
                                                    AreaCodeTable::name(provinceRow(record, provinceIndex))});
}
