// What a person sees of calls and lookups on the running program: the typed lookup, the popup
// key during incoming and outgoing calls, the popup's own Close, the end of a call.

#include <gtest/gtest.h>

#include <string>

#include "ProgramProcess.h"

namespace programtest {
namespace {

// The CR LF and the space before it belong to the expected text, since controls are compared
// exactly.
constexpr const char* anSubscriber =
    "Tên thuê bao: Nguyễn Văn An \r\nĐịa chỉ thuê bao: 25 Hàng Bài, P. Hàng Bài, Q. Hoàn Kiếm - Thành phố Hà Nội";
constexpr const char* ngocNumber = "0838225678";
// Differs from the main window's text only in the last separator: "Quận 1-TP" here, "Quận 1 - TP"
// there.
constexpr const char* ngocInPopup =
    "Tên thuê bao: Trần Thị Bích Ngọc \r\nĐịa chỉ thuê bao: 42 Lê Lợi, P. Bến Nghé, Quận 1-TP Hồ Chí Minh";
constexpr const char* ngocInMainWindow =
    "Tên thuê bao: Trần Thị Bích Ngọc \r\nĐịa chỉ thuê bao: 42 Lê Lợi, P. Bến Nghé, Quận 1 - TP Hồ Chí Minh";

bool phoneWindowVisible(const Json& dump) { return dump["phone"]["callWindow"]["visible"].boolean; }

// Looks each number up twice in one run, first by button 1013 and then by the Return key, and
// compares what control 1014 shows after each.
TEST_F(ProgramProcess, TypedLookupGivesItsFourOutcomesOnTheButtonAndOnReturn) {
  struct Case {
    const char* typed;
    const char* byButton;  // Tìm kiếm checks the length first
    const char* byReturn;  // the Return hotkey does not
  };
  // Only "12345" separates the two ways: the button rejects its length, while Return goes on to
  // the lookup and finds no known subscriber. In the last row the first 11 digits are 04382512349,
  // and without the leading 04 they give the 382512349 in the message.
  const Case cases[] = {
      {"0438251234", anSubscriber, anSubscriber},
      {"0438259998", "Không có thông tin từ thuê bao 38259998 - Thành phố Hà Nội",
       "Không có thông tin từ thuê bao 38259998 - Thành phố Hà Nội"},
      {"0912345678", "Thuê bao không xác định", "Thuê bao không xác định"},
      {"12345", "Chưa nhập, hoặc số máy không hợp lệ", "Thuê bao không xác định"},
      // Looked up by its first 11 units.
      {"0438251234999", "Không có thông tin từ thuê bao 382512349 - Thành phố Hà Nội",
       "Không có thông tin từ thuê bao 382512349 - Thành phố Hà Nội"},
  };
  // The rounds below keep this device folder, so they find the sample already in place.
  ASSERT_EQ(run("").exitCode, 1);  // lays the sample once
  for (const Case& c : cases) {
    // The dash typed into 1014 changes the result between the lookups, so the second dump cannot
    // pass on the text the button left.
    const ProgramRun r =
        run(std::string("tray 5000\ntype 1012 ") + c.typed + "\ntap 1013\ndump\ntype 1014 -\nkey RETURN\ndump\n");
    ASSERT_EQ(r.dumps.size(), 2u) << c.typed << r.err;
    EXPECT_EQ(controlText(mainWindowOf(r.dumps[0]), 1014), c.byButton) << c.typed;
    EXPECT_EQ(controlText(mainWindowOf(r.dumps[1]), 1014), c.byReturn) << c.typed;
  }
}

// Takes four dumps: before the call, while it rings, after answering and pressing the key, and
// after hanging up. The hotkey must exist in the middle two only.
TEST_F(ProgramProcess, ThePopupKeyIsArmedFromTheStartOfACallToItsEnd) {
  struct Case {
    const char* setUp;  // the options' "Phím nóng" list
    long long key;
    const char* press;
  };
  // The second row first chooses entry 1 of the options' list, so the key becomes Left, code 37,
  // instead of the default Return, code 13.
  const Case cases[] = {{"", 13, "RETURN"}, {"tray 5000\nmenu 32775\nselect 1018 1\ntap 1\ntap 1\n", 37, "LEFT"}};
  for (const Case& c : cases) {
    // A new device for each row, so an option saved by one cannot carry over to the next.
    std::filesystem::remove_all(device);
    const ProgramRun r = run(std::string(c.setUp) + "dump\nring " + ngocNumber + "\ndump\nanswer\nkey " + c.press +
                             "\ndump\nhangup\ndump\n");
    ASSERT_EQ(r.dumps.size(), 4u) << c.press << r.err;
    EXPECT_TRUE(hotkeyOf(r.dumps[0], 0).isNull());
    for (const Json* during : {&r.dumps[1], &r.dumps[2]}) {
      const Json& key = hotkeyOf(*during, 0);
      ASSERT_FALSE(key.isNull()) << c.press;
      EXPECT_EQ(key["modifiers"].integer(), 0x1000);
      EXPECT_EQ(key["key"].integer(), c.key);
    }
    // Being registered is not enough: the press during the answered call must really have opened
    // the popup.
    EXPECT_FALSE(popupOf(r.dumps[2]).isNull()) << c.press;
    EXPECT_TRUE(hotkeyOf(r.dumps[3], 0).isNull()) << c.press;
  }
}

// One press opens the popup and the next closes it, with a dump after each. The lookup also has to
// reach the main window behind the popup.
TEST_F(ProgramProcess, DuringAnIncomingCallTheKeyOpensAndClosesThePopup) {
  struct Case {
    const char* setUp;
    bool hideDlg;
  };
  // The options' check box turns HideDlg off; the window then goes back to the tray.
  const Case cases[] = {{"", true}, {"tray 5000\nmenu 32775\ntap 1033\ntap 1\ntap 1\n", false}};
  for (const Case& c : cases) {
    // The first row relies on the default options, the second on its own change alone.
    std::filesystem::remove_all(device);
    const ProgramRun r = run(std::string(c.setUp) + "ring " + ngocNumber + "\nkey RETURN\ndump\nkey RETURN\ndump\n");
    ASSERT_EQ(r.dumps.size(), 2u) << c.hideDlg << r.err;
    const Json& open = r.dumps[0];
    const Json& popup = popupOf(open);
    ASSERT_FALSE(popup.isNull()) << c.hideDlg;
    EXPECT_EQ(open["foreground"].integer(), popup["handle"].integer());
    // The popup has no owner window, and by the check above it is the one in front.
    EXPECT_EQ(popup["owner"].integer(), 0);
    EXPECT_EQ(controlText(popup, 1001), std::string("Thông tin thuê bao ") + ngocNumber);
    EXPECT_EQ(controlText(popup, 1011), ngocInPopup);
    EXPECT_EQ(controlText(mainWindowOf(open), 1012), ngocNumber);
    EXPECT_EQ(controlText(mainWindowOf(open), 1014), ngocInMainWindow);
    // The phone's window is hidden behind the popup only while HideDlg is on.
    EXPECT_EQ(phoneWindowVisible(open), !c.hideDlg) << c.hideDlg;

    EXPECT_TRUE(popupOf(r.dumps[1]).isNull()) << c.hideDlg;
    // With either setting the phone's window is visible once the popup has closed.
    EXPECT_TRUE(phoneWindowVisible(r.dumps[1])) << c.hideDlg;
  }
}

// The counterpart of the incoming call, where closing the popup brings the phone's window back.
TEST_F(ProgramProcess, DuringAnOutgoingCallClosingThePopupLeavesThePhonesWindowHidden) {
  const ProgramRun r = run("dial 0438251234\nkey RETURN\ndump\nkey RETURN\ndump\n");
  ASSERT_EQ(r.dumps.size(), 2u) << r.err;
  ASSERT_FALSE(popupOf(r.dumps[0]).isNull());
  EXPECT_EQ(controlText(popupOf(r.dumps[0]), 1001), "Thông tin thuê bao 0438251234");
  EXPECT_FALSE(phoneWindowVisible(r.dumps[0]));
  EXPECT_TRUE(popupOf(r.dumps[1]).isNull());
  // Checked apart from visibility, so that a window that had been destroyed could not pass as
  // hidden.
  EXPECT_TRUE(r.dumps[1]["phone"]["callWindow"]["exists"].boolean);
  EXPECT_FALSE(phoneWindowVisible(r.dumps[1]));
}

// However the popup went down, the next press of the key opens it again.
TEST_F(ProgramProcess, ThePressAfterThePopupWentDownOpensItAgain) {
  // The third way ends the call, which also disarms the key, so a second call has to ring before
  // the next press can work. The phone's window seen there is during that new call.
  const struct {
    const char* how;
    const char* script;
    bool phoneWindowBack;
  } cases[] = {
      {"Close button", "tap 1023\n", true},
      {"close request", "close\n", true},
      {"call ended", "hangup\nring 0438251234\n", true},
  };
  for (const auto& c : cases) {
    const ProgramRun r = run(std::string("ring ") + ngocNumber + "\nkey RETURN\n" + c.script + "dump\nkey RETURN\ndump\n");
    ASSERT_EQ(r.dumps.size(), 2u) << c.how << r.err;
    EXPECT_TRUE(popupOf(r.dumps[0]).isNull()) << c.how;
    EXPECT_EQ(phoneWindowVisible(r.dumps[0]), c.phoneWindowBack) << c.how;
    // The key must still be armed after the popup has gone, or the press that follows could not
    // open it.
    EXPECT_FALSE(hotkeyOf(r.dumps[0], 0).isNull()) << c.how;
    ASSERT_FALSE(popupOf(r.dumps[1]).isNull()) << c.how;
    // Opening again hides the phone's window again, as the first opening does.
    EXPECT_FALSE(phoneWindowVisible(r.dumps[1])) << c.how;
  }
}

// The popup and the main window word the same failed lookup differently, so both are compared.
TEST_F(ProgramProcess, CallersWithoutAnEntryGetTheirTexts) {
  struct Case {
    const char* number;
    const char* mainWindow;
    const char* popup;
  };
  // The first number gets no province and is shown whole. The second starts with 04, which is
  // dropped and named as Hà Nội. The first also differs from the typed lookup, which calls that
  // number unknown without repeating it.
  const Case cases[] = {
      {"0912345678", "Không có thông tin từ thuê bao 0912345678", "Không có dữ liệu cho thuê bao này "},
      {"0438259998", "Không có thông tin từ thuê bao 38259998 - Thành phố Hà Nội",
       "Không có thông tin hoặc thiếu dữ liệu Thành phố Hà Nội"},
  };
  for (const Case& c : cases) {
    const ProgramRun r = run(std::string("ring ") + c.number + "\nkey RETURN\ndump\n");
    ASSERT_EQ(r.dumps.size(), 1u) << c.number << r.err;
    ASSERT_FALSE(popupOf(r.dumps[0]).isNull()) << c.number;
    EXPECT_EQ(controlText(popupOf(r.dumps[0]), 1011), c.popup) << c.number;
    EXPECT_EQ(controlText(mainWindowOf(r.dumps[0]), 1014), c.mainWindow) << c.number;
  }
}

}  // namespace
}  // namespace programtest
