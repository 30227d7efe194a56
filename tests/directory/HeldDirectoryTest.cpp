// Lookups over the directory held open answer as DirectoryStore::lookup answers, whatever the
// files hold.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "DataFolder.h"
#include "directory/DirectoryStore.h"
#include "directory/HeldDirectory.h"
#include "directory/SubscriberRecord.h"

namespace {

// Runs the same questions through both readers and takes DirectoryStore's answer as the expected
// one, so the test fixes agreement and not particular texts.
TEST(HeldDirectory, AnswersAsEachLookup) {
  DataFolder data;
  std::string records;
  std::string index;
  // Numbers 100 to 400 in steps of 3, some twice, some damaged: too long, past the end, over it.
  for (INT number = 100; number <= 400; number += 3) {
    std::string record = directoryRecord(u"Tên " + std::u16string(1, u'a' + number % 26), u"Số " + std::u16string(1, u'0' + number % 10));
    DWORD offset = static_cast<DWORD>(records.size());
    DWORD length = static_cast<DWORD>(record.size());
    records += record;
    // Hits 148, 259 and 370; the next line hits 205 and 328.
    if (number % 37 == 0) length = 230;
    if (number % 41 == 0) offset = 1u << 30;
    index += indexEntry(number, offset, length);
    // 145, 232 and 319 get a second entry that leads to other bytes, so picking a different one of
    // the two shows up in the comparison.
    if (number % 29 == 0) index += indexEntry(number, 0, 5);
  }
  // Starts two bytes before the end of the records and runs eight bytes past it.
  index += indexEntry(401, static_cast<DWORD>(records.size()) - 2, 10);
  data.write("A04.idx", index + "xyz");
  data.write("A04.vns", records);
  data.write("UserData.dat", privateEntry(4, 103, u"Riêng", u"Phố") + privateEntry(4, 103, u"Thứ hai", u"") +
                                 privateEntry(8, 500, u"Tám", u"") + privateEntry(18, 106, u"Khác", u""));

  HeldDirectory held(data.folder());
  DirectoryStore store(data.folder(), 0);
  int found = 0;
  for (INT areaCode : {4, 8, 18, 23, 999}) {
    for (INT number = 95; number <= 505; ++number) {
      SubscriberRecord expected;
      SubscriberRecord got;
      // Both records start with the same filler, so memcmp also shows a difference in which bytes
      // each reader leaves unwritten.
      std::memset(&expected, 0x5A, sizeof expected);
      std::memset(&got, 0x5A, sizeof got);
      // Starts as true so that an answer from the directory has to set it to false.
      bool isPrivate = true;
      int e = store.lookup(areaCode, number, expected);
      ASSERT_EQ(held.lookup(areaCode, number, got, isPrivate), e) << areaCode << " " << number;
      if (e == 0) continue;
      ++found;
      EXPECT_EQ(std::memcmp(&got, &expected, sizeof got), 0) << areaCode << " " << number;
      SubscriberRecord privateRecord{};
      EXPECT_EQ(isPrivate, store.findPrivate(areaCode, number, privateRecord) == 1) << number;
    }
  }
  // Of 101 numbers 5 are damaged, and areas 8 and 18 add one private entry each, which makes 98.
  // The bound keeps the test from passing when both readers find nothing.
  EXPECT_GT(found, 90);
}

}  // namespace
