/*
 * Checks how a number, as a line or a person gives it, becomes a kind, a table row, the two
 * numbers it is stored under, and the forms to show and dial. Two plans are covered: today's
 * numbering, which translates current and older forms to the codes the directory files use, and
 * the directory's own, which must agree with parseNumber. The result then drives the lookup, where
 * fixed lines go to the directory and mobiles are found only among the private entries. The way
 * back, from stored numbers to today's form, is tested as well.
 */
#include <gtest/gtest.h>

#include <string>

#include "DataFolder.h"
#include "directory/AreaCodeTable.h"
#include "directory/DirectoryStore.h"
#include "directory/MobileNetwork.h"
#include "directory/NumberParser.h"
#include "directory/ReportedNumber.h"
#include "directory/SubscriberRecord.h"
#include "directory/TodaysAreaCodes.h"
#include "platform/Utf.h"

namespace {

// The row of a number that belongs to no province, which covers mobiles and unknown numbers.
constexpr int none = -1;

// areaCode is the code the files are kept under, not the one dialled today: 024 is stored as 4 and
// 0225 as 31. The texts shown and e164 are empty where the number has no valid form today, even if
// the directory can still look it up.
struct TodayCase {
  const char16_t* text;
  NumberKind kind;
  int row;
  INT areaCode;
  INT localNumber;
  const char16_t* shown;
  const char16_t* e164;
};

// Three readings show the translation. 02253123456 begins with today's code 225, which is row 13,
// so it is stored under 31 with 3123456. 0438251234 is no number of today, so the old code 4 is
// tried and the current form is built from it. 01623456789 is a mobile of before 2018: its 0162
// becomes 032, giving 323456789 and the stored pair 3234 and 56789.
TEST(ReportedNumber, TodaysPlanReadsEveryForm) {
  using enum NumberKind;
  const TodayCase cases[] = {
      // Hà Nội in every form a line or a person gives it.
      {u"+84 24 3825 1234", fixedLine, 0, 4, 38251234, u"(024) 3825 1234", u"+842438251234"},
      {u"+842438251234", fixedLine, 0, 4, 38251234, u"(024) 3825 1234", u"+842438251234"},
      {u"842438251234", fixedLine, 0, 4, 38251234, u"(024) 3825 1234", u"+842438251234"},
      {u"00842438251234", fixedLine, 0, 4, 38251234, u"(024) 3825 1234", u"+842438251234"},
      {u"02438251234", fixedLine, 0, 4, 38251234, u"(024) 3825 1234", u"+842438251234"},
      {u"(024) 3825.1234", fixedLine, 0, 4, 38251234, u"(024) 3825 1234", u"+842438251234"},
      {u"024-3825-1234", fixedLine, 0, 4, 38251234, u"(024) 3825 1234", u"+842438251234"},
      {u"024\u00A03825\u00A01234", fixedLine, 0, 4, 38251234, u"(024) 3825 1234", u"+842438251234"},
      {u"tel:+84-24-3825-1234", fixedLine, 0, 4, 38251234, u"(024) 3825 1234", u"+842438251234"},
      {u"TEL:+84-24-3825-1234;phone-context=vn", fixedLine, 0, 4, 38251234, u"(024) 3825 1234", u"+842438251234"},
      {u"sip:+842438251234@sip.example.vn", fixedLine, 0, 4, 38251234, u"(024) 3825 1234", u"+842438251234"},
      {u"sips:02438251234;user=phone@host", fixedLine, 0, 4, 38251234, u"(024) 3825 1234", u"+842438251234"},
      // 2017 codes against the rows and files of their provinces.
      {u"02253123456", fixedLine, 13, 31, 3123456, u"(0225) 3123 456", u"+842253123456"},
      {u"02838225678", fixedLine, 1, 8, 38225678, u"(028) 3822 5678", u"+842838225678"},
      {u"02363812345", fixedLine, 58, 511, 3812345, u"(0236) 3812 345", u"+842363812345"},
      {u"02153812345", fixedLine, 6, 23, 3812345, u"(0215) 3812 345", u"+842153812345"},
      {u"02133812345", fixedLine, 7, 23, 3812345, u"(0213) 3812 345", u"+842133812345"},
      {u"02923812345", fixedLine, 38, 71, 3812345, u"(0292) 3812 345", u"+842923812345"},
      {u"02933812345", fixedLine, 39, 71, 3812345, u"(0293) 3812 345", u"+842933812345"},
      {u"02613812345", fixedLine, 20, 50, 3812345, u"(0261) 3812 345", u"+842613812345"},
      {u"02623812345", fixedLine, 20, 50, 3812345, u"(0262) 3812 345", u"+842623812345"},
      {u"02183812345", fixedLine, 2, 18, 3812345, u"(0218) 3812 345", u"+842183812345"},
      {u"02193812345", fixedLine, 3, 19, 3812345, u"(0219) 3812 345", u"+842193812345"},
      {u"02103812345", fixedLine, 47, 210, 3812345, u"(0210) 3812 345", u"+842103812345"},
      {u"02513812345", fixedLine, 30, 61, 3812345, u"(0251) 3812 345", u"+842513812345"},
      // Old numbers that no number of today is are still read as the directory reads them.
      {u"0438251234", fixedLine, 0, 4, 38251234, u"(024) 3825 1234", u"+842438251234"},
      {u"+84438251234", fixedLine, 0, 4, 38251234, u"(024) 3825 1234", u"+842438251234"},
      {u"0711234567", fixedLine, 38, 71, 1234567, u"", u""},
      {u"0511381234", fixedLine, 58, 511, 381234, u"", u""},
      {u"05113812345", fixedLine, 58, 511, 3812345, u"(0236) 3812 345", u"+842363812345"},
      // An old code beginning with 2 that no 2017 code begins: Điện Biên, Sơn La, Lạng Sơn.
      {u"0230381234", fixedLine, 6, 23, 381234, u"", u""},
      {u"0223852123", fixedLine, 5, 22, 3852123, u"(0212) 3852 123", u"+842123852123"},
      {u"0253870123", fixedLine, 8, 25, 3870123, u"(0205) 3870 123", u"+842053870123"},
      // ... but not where a 2017 code begins the number: short, it is nobody.
      {u"0225312", unknown, none, 0, 0, u"", u""},
      {u"0203812345", unknown, none, 0, 0, u"", u""},
      // Mobiles of today and of before 2018; an old fixed-line form that is a mobile today.
      {u"0912345678", mobile, none, 9123, 45678, u"091 234 56 78", u"+84912345678"},
      {u"+84 91 230 5678", mobile, none, 91230, 5678, u"091 230 56 78", u"+84912305678"},
      {u"01623456789", mobile, none, 3234, 56789, u"0323 456 789", u"+84323456789"},
      {u"+841623456789", mobile, none, 3234, 56789, u"0323 456 789", u"+84323456789"},
      {u"841203456789", mobile, none, 7034, 56789, u"0703 456 789", u"+84703456789"},
      {u"0838225678", mobile, none, 8382, 25678, u"0838 225 678", u"+84838225678"},
      // Nobody.
      {u"", unknown, none, 0, 0, u"", u""},
      {u"+", unknown, none, 0, 0, u"", u""},
      {u"sip:@", unknown, none, 0, 0, u"", u""},
      {u"tel:", unknown, none, 0, 0, u"", u""},
      {u"abc", unknown, none, 0, 0, u"", u""},
      {u"02438251234x", unknown, none, 0, 0, u"", u""},
      {u"+1 202 555 0100", unknown, none, 0, 0, u"", u""},
      {u"0012025550100", unknown, none, 0, 0, u"", u""},
      {u"1800123456", unknown, none, 0, 0, u"", u""},
      {u"024382512345", unknown, none, 0, 0, u"", u""},
      {u"0912345678901234567890", unknown, none, 0, 0, u"", u""},
      {u"0", unknown, none, 0, 0, u"", u""},
      {u"+84", unknown, none, 0, 0, u"", u""},
      {u"2+84438251234", unknown, none, 0, 0, u"", u""},
  };
  for (const TodayCase& c : cases) {
    SCOPED_TRACE(platform::toUtf8(c.text));
    ReportedNumber n = readReportedNumber(c.text, NumberPlan::today);
    EXPECT_EQ(n.kind, c.kind);
    EXPECT_EQ(n.row, c.row);
    // The two numbers mean nothing for an unknown number, so they are left unchecked there.
    if (c.kind != unknown) {
      EXPECT_EQ(n.areaCode, c.areaCode);
      EXPECT_EQ(n.localNumber, c.localNumber);
    }
    if (c.row >= 0) {
      // Several of today's codes can lead to one stored code: 0213 and 0215 have rows of their
      // own, but both rows carry 23. Row and stored code must still agree.
      EXPECT_EQ(n.areaCode, AreaCodeTable::code(c.row));
    }
    // Only mobiles have a network.
    if (c.kind == fixedLine) {
      EXPECT_EQ(n.network, -1);
    }
    EXPECT_EQ(n.shown, c.shown);
    EXPECT_EQ(n.e164, c.e164);
    EXPECT_EQ(n.identifiable(), c.kind != unknown);
  }
}

// Under this plan there is no mobile kind and no form to show: a number either has a row, exactly
// as parseNumber finds it, or is unknown. A difference between the two would make the same text
// find different subscribers.
TEST(ReportedNumber, DirectoryPlanIsTheDirectorysOwnReading) {
  const char16_t* texts[] = {u"0438251234",   u"+84438251234", u"04 38251234",    u"04-38251234",
                             u"0230381234",   u"0711234567",   u"02103812345",    u"38251234",
                             u"1800123456",   u"0912345678",   u"+842438251234",  u"02253123456",
                             u"",             u"+84",          u"0499999999999", u"sip:+842438251234@h"};
  for (const char16_t* text : texts) {
    SCOPED_TRACE(platform::toUtf8(text));
    // parseNumber leaves these alone when it finds no row, so they are compared only when it does.
    INT areaCode = -7, localNumber = -7;
    const int row = parseNumber(text, areaCode, localNumber);
    ReportedNumber n = readReportedNumber(text, NumberPlan::directory);
    EXPECT_EQ(n.row, row);
    EXPECT_EQ(n.kind, row >= 0 ? NumberKind::fixedLine : NumberKind::unknown);
    if (row >= 0) {
      EXPECT_EQ(n.areaCode, areaCode);
      EXPECT_EQ(n.localNumber, localNumber);
    }
    // Tells a local number beyond 32 bits from other unreadable texts, although both come back
    // without a row.
    EXPECT_EQ(n.tooLarge, localNumberTooLarge(text));
    EXPECT_TRUE(n.shown.empty());
    EXPECT_TRUE(n.e164.empty());
  }
  // Today's forms mean other provinces, or nothing, in the directory's plan.
  EXPECT_EQ(readReportedNumber(u"02253123456", NumberPlan::directory).row, 5);
  EXPECT_EQ(readReportedNumber(u"+842438251234", NumberPlan::directory).row, -1);
  // After 04 come eleven nines, far above 2,147,483,647.
  EXPECT_TRUE(readReportedNumber(u"0499999999999", NumberPlan::directory).tooLarge);
  // A null text is accepted under both plans and read as nobody.
  EXPECT_EQ(readReportedNumber(nullptr, NumberPlan::directory).row, -1);
  EXPECT_EQ(readReportedNumber(nullptr, NumberPlan::today).row, -1);
}

// The eleven-digit form of before 2018 names its network too. The index -1, which fixed lines
// carry, gives an empty name.
TEST(ReportedNumber, MobilesNameTheirNetwork) {
  EXPECT_EQ(std::u16string(mobileNetworkName(readReportedNumber(u"0981234567", NumberPlan::today).network)),
            u"Viettel");
  EXPECT_EQ(std::u16string(mobileNetworkName(readReportedNumber(u"01231234567", NumberPlan::today).network)),
            u"Vinaphone");
  EXPECT_EQ(std::u16string(mobileNetworkName(readReportedNumber(u"0901234567", NumberPlan::today).network)),
            u"MobiFone");
  EXPECT_EQ(std::u16string(mobileNetworkName(-1)), u"");
}

TEST(ReportedNumber, EveryTodaysCodeHasTheRowOfItsProvince) {
  // Each of the 63 codes of 2017 names a row; every row but Hà Tây's is named; a code that
  // begins with an old code names its own province, not the old code's.
  int named = 0;
  bool rowNamed[AreaCodeTable::rowCount] = {};
  // Goes through the three-digit codes only; 24 and 28 have two digits and are added below, so 61
  // must be found here.
  for (int code = 200; code <= 299; ++code) {
    const int row = TodaysAreaCodes::rowOf(code);
    if (row < 0) continue;
    ++named;
    rowNamed[row] = true;
  }
  // The comparison counts as 1 when it holds, so a wrong row shows up as a total below 63.
  named += TodaysAreaCodes::rowOf(24) == 0;
  named += TodaysAreaCodes::rowOf(28) == 1;
  rowNamed[0] = rowNamed[1] = true;
  EXPECT_EQ(named, 63);
  // 63 codes fall on 62 rows, because 261 and 262 both lead to row 20. Row 15 is the one without a
  // code.
  for (int row = 0; row < AreaCodeTable::rowCount; ++row) EXPECT_EQ(rowNamed[row], row != 15) << row;
  EXPECT_EQ(TodaysAreaCodes::rowOf(225), 13);
  EXPECT_EQ(TodaysAreaCodes::rowOf(251), 30);
  // An old code that is not in use today has no row here.
  EXPECT_EQ(TodaysAreaCodes::rowOf(22), -1);
  // The way back needs exactly one code for a row and one row for a stored code. Row 15 has no
  // code today, rows 6 and 7 share the stored code 23, rows 38 and 39 share 71, and row 20 has two
  // codes today, so 0 is the answer for each of them.
  for (int row : {15, 6, 7, 38, 39, 20}) EXPECT_EQ(TodaysAreaCodes::todaysCode(row), 0) << row;
  EXPECT_EQ(TodaysAreaCodes::todaysCode(13), 225);
  for (int row = 0; row < AreaCodeTable::rowCount; ++row) {
    // Wherever a code is given, it must lead back to the same row.
    if (TodaysAreaCodes::todaysCode(row) != 0) {
      EXPECT_EQ(TodaysAreaCodes::rowOf(TodaysAreaCodes::todaysCode(row)), row) << row;
    }
  }
}

// The nine digits are stored as two numbers that, written one after the other, give the mobile
// number again. Leading zeros of the second would be lost, so the split moves to the right when
// needed: 912345678 becomes 9123 and 45678, but 900000001 can only be 90000000 and 1.
TEST(ReportedNumber, MobileKeysAreNoFixedLinesAndShowTheNumber) {
  for (const char16_t* national : {u"912345678", u"901234567", u"900000000", u"900000001", u"323456789"}) {
    INT areaCode = 0, localNumber = 0;
    ASSERT_TRUE(mobilePrivateKey(national, areaCode, localNumber));
    // Four digits or more keep a mobile's first number apart from area codes such as 511 and 781.
    EXPECT_GE(areaCode, 1000);
    EXPECT_EQ(platform::toUtf16(std::to_string(areaCode) + std::to_string(localNumber)), national);
  }
  INT areaCode = 0, localNumber = 0;
  // Nine digits without the leading 0 are required: too short, too long, a 0 in front or a letter
  // is refused.
  for (const char16_t* bad : {u"", u"91234567", u"9123456789", u"012345678", u"91234567x"})
    EXPECT_FALSE(mobilePrivateKey(bad, areaCode, localNumber));
}

TEST(ReportedNumber, LookupAsksTheFilesOnlyForFixedLines) {
  DataFolder data;
  writeDirectory(data, 4, {{38251234, u"Nguyen Van An", u"Hang Bai"}});
  // 0838225678 is an old Hồ Chí Minh number, a mobile today: today it must not find the
  // directory's subscriber of the old number.
  writeDirectory(data, 8, {{38225678, u"Tran Thi Ngoc", u"Le Loi"}});
  INT mobileArea = 0, mobileLocal = 0;
  // The private entry must be written under the same pair of numbers that the lookup will work out
  // from the reported number.
  ASSERT_TRUE(mobilePrivateKey(u"912345678", mobileArea, mobileLocal));
  data.write("UserData.dat", privateEntry(mobileArea, mobileLocal, u"Chi Mai", u"Trang Tien"));
  DirectoryStore store(data.folder(), 0);
  SubscriberRecord record{};

  ASSERT_EQ(lookupReportedNumber(store, readReportedNumber(u"+84 24 3825 1234", NumberPlan::today), record), 1);
  EXPECT_EQ(textOf(record.name), u"Nguyen Van An");
  ASSERT_EQ(lookupReportedNumber(store, readReportedNumber(u"0912 345 678", NumberPlan::today), record), 1);
  EXPECT_EQ(textOf(record.name), u"Chi Mai");
  // Today this is the mobile stored as 8382 and 25678, which has no private entry, so the answer
  // is nothing and not the subscriber of the old number.
  EXPECT_EQ(lookupReportedNumber(store, readReportedNumber(u"0838225678", NumberPlan::today), record), 0);
  EXPECT_EQ(lookupReportedNumber(store, readReportedNumber(u"0981234567", NumberPlan::today), record), 0);
  EXPECT_EQ(lookupReportedNumber(store, readReportedNumber(u"+1 202 555 0100", NumberPlan::today), record), 0);
  // The same text under the directory's plan is area code 8 with local number 38225678, and the
  // subscriber is found.
  ASSERT_EQ(lookupReportedNumber(store, readReportedNumber(u"0838225678", NumberPlan::directory), record), 1);
  EXPECT_EQ(textOf(record.name), u"Tran Thi Ngoc");
  // The directory's plan gives this number no row, so the private entry stored for the mobile is
  // not found either.
  EXPECT_EQ(lookupReportedNumber(store, readReportedNumber(u"0912345678", NumberPlan::directory), record), 0);
}

// Goes from the stored pair back to the form shown today. An empty text is the answer wherever
// that form is not certain, as with code 23, which two provinces share.
TEST(ReportedNumber, StoredNumbersInTodaysForm) {
  EXPECT_EQ(todaysFormOf(4, 38251234), u"(024) 3825 1234");
  EXPECT_EQ(todaysFormOf(31, 3123456), u"(0225) 3123 456");
  // The two halves of a mobile's key are joined again to 912345678 before the number is written
  // out.
  EXPECT_EQ(todaysFormOf(9123, 45678), u"091 234 56 78");
  // Shared files, Hà Tây, numbers that are none of today's, no area at all.
  for (auto [areaCode, localNumber] : {std::pair{23, 3812345}, {71, 3812345}, {34, 381234}, {4, 123}, {0, 38251234},
                                      {5, 38251234}, {9999, 999999}})
    EXPECT_EQ(todaysFormOf(areaCode, localNumber), u"") << areaCode << " " << localNumber;
}

// The names are matched exactly, capitals included, and the directory's plan goes by "parts". Each
// name must give the plan that answers with it.
TEST(NumberPlan, Names) {
  EXPECT_EQ(numberPlanNamed("today"), NumberPlan::today);
  EXPECT_EQ(numberPlanNamed("parts"), NumberPlan::directory);
  EXPECT_EQ(numberPlanNamed("Today"), std::nullopt);
  EXPECT_EQ(numberPlanNamed(""), std::nullopt);
  EXPECT_STREQ(numberPlanName(NumberPlan::today), "today");
  EXPECT_STREQ(numberPlanName(NumberPlan::directory), "parts");
}

}  // namespace
