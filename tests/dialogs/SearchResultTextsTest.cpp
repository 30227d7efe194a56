#include "dialogs/SearchResultTexts.h"

#include <gtest/gtest.h>

#include "directory/SubscriberRecord.h"

namespace {

SubscriberRecord record(INT areaCode, INT localNumber, std::u16string name, std::u16string address) {
  SubscriberRecord r{};
  r.areaCode = areaCode;
  r.localNumber = localNumber;
  name.copy(r.name, SubscriberRecord::textCapacity - 1);
  address.copy(r.address, SubscriberRecord::textCapacity - 1);
  return r;
}

TEST(SearchResultTexts, ListLineIsZeroCodeNumberAndName) {
  struct Case {
    INT code, number;
    std::u16string name, line;
  } cases[] = {
      {4, 38251234, u"X", u"0438251234.-X"},
      {210, 3812345, u"Hà Thị Thu Hương", u"02103812345.-Hà Thị Thu Hương"},
      {8, 100000, u"", u"08100000.-"},
  };
  for (const Case& c : cases) EXPECT_EQ(resultListLine(record(c.code, c.number, c.name, u"a")), c.line);
  // Today's plan: today's form where there is a sure one.
  EXPECT_EQ(resultListLine(record(4, 38251234, u"X", u"a"), NumberPlan::today), u"(024) 3825 1234.-X");
  EXPECT_EQ(resultListLine(record(9123, 45678, u"M", u"a"), NumberPlan::today), u"091 234 56 78.-M");
  EXPECT_EQ(resultListLine(record(23, 381234, u"Y", u"a"), NumberPlan::today), u"023381234.-Y");
}

// A result of the searched area takes the province chosen (two rows share code 23); a private
// result of another area is not placed in the searched province but in its own.
TEST(SearchResultTexts, DetailsNameTheProvinceOfTheResultsAreaAndHoldLongTextsWhole) {
  struct Case {
    INT code;
    int provinceIndex;
    std::u16string province;
  } cases[] = {
      {4, 0, u"Thành phố Hà Nội"}, {23, 7, u"Lai Châu"}, {23, 6, u"Điện Biên"},
      {8, 0, u"TP Hồ Chí Minh"},   {23, 0, u"Điện Biên"}, {999, 0, u"Thành phố Hà Nội"},  // no such area: the request's
  };
  for (const Case& c : cases)
    EXPECT_EQ(resultDetails(record(c.code, 38220000, u"Chị Mai", u"Số 3"), c.provinceIndex),
              u"Tên thuê bao: Chị Mai \r\nĐịa chỉ thuê bao: Số 3-" + c.province)
        << c.code << " " << c.provinceIndex;
  const std::u16string name(199, u'n'), address(199, u'a');
  const std::u16string details = resultDetails(record(23, 1, name, address), 6);
  EXPECT_EQ(details, u"Tên thuê bao: " + name + u" \r\nĐịa chỉ thuê bao: " + address + u"-Điện Biên");
}

}  // namespace
