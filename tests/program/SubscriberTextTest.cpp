/*
 * Fills both text fields of a subscriber record to the brim and checks that the composed text is
 * cut to its buffer.
 */
#include "telephony/SubscriberText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "directory/AreaCodeTable.h"
#include "directory/SubscriberRecord.h"

namespace {

// A record's name and address fill their fields; the text they make is cut to its buffer.
TEST(SubscriberText, AFullRecordIsCutToTheTextsCapacity) {
  SubscriberRecord record{};
  std::fill_n(record.name, SubscriberRecord::textCapacity - 1, u'N');
  std::fill_n(record.address, SubscriberRecord::textCapacity - 1, u'Đ');
  // One unit longer than the buffer the function is told of; the '#' in it shows any write past
  // the end.
  WCHAR text[SubscriberTextCapacity + 1];
  std::fill(std::begin(text), std::end(text), u'#');
  composeSubscriberText(0, &record, 0, reinterpret_cast<WCHAR(&)[SubscriberTextCapacity]>(text));
  const std::u16string whole = u"Tên thuê bao: " + std::u16string(record.name) + u" \r\nĐịa chỉ thuê bao: " +
                               record.address + u" - " + AreaCodeTable::name(0);
  // One unit of the capacity goes to the terminator.
  EXPECT_EQ(std::u16string(text), whole.substr(0, SubscriberTextCapacity - 1));
  EXPECT_EQ(text[SubscriberTextCapacity], u'#');
}

}  // namespace
