/*
 * Checks the two stages between a line of call history and a dialled call. extractCallNumber
 * gathers the digits before the first full stop and reports whether there are enough of them;
 * placeCall applies its own test to a number and then hands it to the phone, with or without a
 * prompt. The extraction tests need no device, while the others run on the simulated phone and
 * inspect its boxes and dialled numbers.
 */
#include "telephony/Calls.h"

#include <string>
#include <vector>

#include "TelephonyDevice.h"
#include "device/winuser.h"
#include "platform/PhoneSettings.h"
#include "platform/Telephony.h"
#include "resources/ProgramTexts.h"

namespace {

class CallsTest : public TelephonyDevice {};

TEST(ExtractCallNumber, TakesTheDigitsBeforeTheFirstFullStop) {
  // Characters other than digits are skipped and six digits are needed for a result of 1.
  // "12.345678" stops at the full stop with two digits, so it gives "12" and 0.
  const struct {
    std::u16string text;
    std::u16string digits;
    int result;
  } cases[] = {
      {u"0438251234.(Nguyễn Văn An 2) gọi đến lúc 09:05:07 24/12", u"0438251234", 1},
      {u"0438251234. gọi đi lúc 23:59:59 31/12", u"0438251234", 1},
      {u"12.345678", u"12", 0},
      {u"+84 (4) 3825-1234.x", u"8443825" u"1234", 1},
      {u"04382", u"04382", 0},
      {u"043825", u"043825", 1},
      {u"", u"", 0},
      {u".0438251234", u"", 0},
  };
  for (const auto& c : cases) {
    WCHAR digits[82];
    // The filler shows that the function writes its own terminator, even when it finds no digits.
    std::fill(std::begin(digits), std::end(digits), u'#');
    EXPECT_EQ(extractCallNumber(c.text.c_str(), digits), c.result) << std::string(c.text.begin(), c.text.end());
    EXPECT_EQ(std::u16string(digits), c.digits);
  }
}

TEST(ExtractCallNumber, StaysWithinItsBuffer) {
  // Four units hold three digits and the terminator, and three digits are too few for a result of
  // 1.
  WCHAR digits[4] = {u'#', u'#', u'#', u'#'};
  EXPECT_EQ(extractCallNumber(u"0438251234", digits), 0) << "three digits were taken";
  EXPECT_EQ(std::u16string(digits), u"043");
}

TEST_F(CallsTest, OnlyANumberBeginningWithZeroOfSixOrMoreCharactersIsDialled) {
  // Only the first character and the length count: "0-----" passes, while " 043825" fails on its
  // leading space.
  const struct {
    std::u16string number;
    bool valid;
  } cases[] = {
      {u"0438251", true}, {u"043825", true}, {u"04382", false}, {u"943825", false},
      {u"", false},       {u"0-----", true}, {u" 043825", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.number.begin(), c.number.end()));
    boxes.answers = {IDOK};
    EXPECT_EQ(placeCall(c.number.c_str(), 1), c.valid ? 1 : 0);
    if (c.valid) {
      expectBoxes({{u"Gọi " + c.number + u"?", u"Phone", MB_OKCANCEL | MB_ICONQUESTION}});
      ASSERT_FALSE(platform::phone::dialledByProgram().empty());
      EXPECT_EQ(platform::phone::dialledByProgram().back(), c.number);
      // The call has to end before the next round, since the phone refuses to dial while one is
      // up.
      platform::telephony::hangup();
      deliverLineEvents();
    } else {
      expectBoxes({{ProgramText::invalidNumber, ProgramText::productName, MB_OK, true}});
    }
  }
  EXPECT_EQ(platform::phone::dialledByProgram().size(), 3u);
}

TEST_F(CallsTest, ThePhoneAsksFirstOnlyWhenTold) {
  EXPECT_EQ(placeCall(u"0438251234", 0), 1);
  expectBoxes({});
  EXPECT_EQ(platform::telephony::callState(), platform::telephony::CallState::dialing);
  EXPECT_EQ(placeCall(u"0838225678", 1), 0) << "a call is up: the phone refuses";
  expectBoxes({});
}

}  // namespace
