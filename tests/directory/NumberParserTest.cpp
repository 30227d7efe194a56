/*
 * Pins how the directory itself reads a telephone number. A text is split into an area code,
 * looked up among the table's rows, and a local number read by the decimal reader; the table, the
 * split and the reader are tested in that order. The expected values include odd readings, such as
 * a text with a dot giving local number 0, because stored entries are found by exactly these
 * numbers.
 */
#include <gtest/gtest.h>

#include <string>

#include "directory/AreaCodeTable.h"
#include "directory/NumberParser.h"
#include "platform/Utf.h"

namespace {

TEST(AreaCodeTable, RowsAsStored) {
  ASSERT_EQ(AreaCodeTable::rowCount, 63);
  EXPECT_EQ(AreaCodeTable::code(0), 4);
  EXPECT_EQ(std::u16string(AreaCodeTable::name(0)), u"Thành phố Hà Nội");
  EXPECT_EQ(AreaCodeTable::code(62), 781);
  EXPECT_EQ(std::u16string(AreaCodeTable::name(62)), u"Bạc Liêu");
  // Row 48 keeps its decomposed form: 11 units.
  EXPECT_EQ(std::u16string(AreaCodeTable::name(48)), u"Vi\u0303nh Phu\u0301c");
  EXPECT_EQ(AreaCodeTable::code(7), 23);
  EXPECT_EQ(AreaCodeTable::code(39), 71);
  // Rows 6 and 7 both hold code 23, and rows 38 and 39 both hold 71. A search by code answers the
  // first of the two, so the later row cannot be reached this way.
  EXPECT_EQ(AreaCodeTable::rowOf(23), 6);
  EXPECT_EQ(AreaCodeTable::rowOf(71), 38);
  // Rows outside 0 to 62 answer 0 and an empty text.
  EXPECT_EQ(AreaCodeTable::code(63), 0);
  EXPECT_EQ(std::u16string(AreaCodeTable::name(-1)), u"");
}

// Were one code the start of another, the split of a number would depend on which was tried first.
// Equal codes are skipped because some rows share one.
TEST(AreaCodeTable, NoCodeIsALeadingPartOfAnother) {
  for (int a = 0; a < AreaCodeTable::rowCount; ++a) {
    std::string ca = std::to_string(AreaCodeTable::code(a));
    for (int b = 0; b < AreaCodeTable::rowCount; ++b) {
      std::string cb = std::to_string(AreaCodeTable::code(b));
      if (ca != cb) EXPECT_NE(cb.rfind(ca, 0), 0u) << ca << " starts " << cb;
    }
  }
}

struct ParseCase {
  const char16_t* text;
  int row;
  INT areaCode;
  INT localNumber;
};

TEST(ParseNumber, Cases) {
  const ParseCase cases[] = {
      {u"0438251234", 0, 4, 38251234},
      {u"+84438251234", 0, 4, 38251234},
      {u"04 38251234", 0, 4, 38251234},
      {u"04-38251234", 0, 4, -38251234},
      {u"04.38251234", 0, 4, 0},
      {u"0230381234", 6, 23, 381234},
      {u"0711234567", 38, 71, 1234567},
      {u"02103812345", 47, 210, 3812345},
      {u"02403812345", 49, 240, 3812345},
      {u"0912345678", -1, 0, 0},
      {u"38251234", 18, 38, 251234},
      {u"0", -1, 0, 0},
      {u"+84", -1, 0, 0},
      {u"", -1, 0, 0},
      {u"1800123456", 2, 18, 123456},
      // "+84" later in the text still drops the first three characters.
      {u"12+8438251234", 1, 8, 438251234},
      {u"xy04+84", 0, 4, 84},
      // After "+84" the decimal value of "04" is 4: a prefix of two characters.
      {u"+840438251234", 0, 4, 38251234},
      {u"(04)38251234", 0, 4, 0},
      {u"04", 0, 4, 0},
      // A local number beyond 32 bits identifies nobody; the largest and smallest that fit
      // still do.
      {u"0499999999999", -1, 0, 0},
      {u"0412345678901234567890", -1, 0, 0},
      {u"042147483648", -1, 0, 0},
      {u"04-99999999999", -1, 0, 0},
      {u"04-2147483649", -1, 0, 0},
      {u"042147483647", 0, 4, 2147483647},
      {u"04-2147483648", 0, 4, -2147483647 - 1},
  };
  for (const ParseCase& c : cases) {
    // No case expects -7, so finding it afterwards shows that a number of nobody leaves both
    // outputs unwritten.
    INT areaCode = -7;
    INT localNumber = -7;
    int row = parseNumber(c.text, areaCode, localNumber);
    SCOPED_TRACE(platform::toUtf8(c.text));
    EXPECT_EQ(row, c.row);
    if (c.row < 0) {
      EXPECT_EQ(areaCode, -7);
      EXPECT_EQ(localNumber, -7);
    } else {
      EXPECT_EQ(areaCode, c.areaCode);
      EXPECT_EQ(localNumber, c.localNumber);
    }
  }
}

// White space and one sign may come before the digits, but a space after the sign ends the reading
// at 0. The optional second argument limits the units read: two units of "123" give 12.
TEST(DecimalValue, ReadsLikeTheCLibrary) {
  EXPECT_EQ(decimalValue(u"  \t+12x"), 12);
  EXPECT_EQ(decimalValue(u"-0"), 0);
  EXPECT_EQ(decimalValue(u"- 5"), 0);
  EXPECT_EQ(decimalValue(u"123", 2), 12);
  EXPECT_EQ(decimalValue(u"123", 0), 0);
  EXPECT_EQ(decimalValue(nullptr), 0);
}

}  // namespace
