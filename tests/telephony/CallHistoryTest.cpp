/*
 * Checks how call log entries become lines of text and how the call history dialog lists, explains
 * and dials them. The dialog tests first fill the phone's log, through log() or by simulated
 * calls, because the dialog reads it when it opens. They then pass steps to runDialog, which
 * blocks until one of the steps ends the dialog; the results are carried out in captured variables
 * and compared afterwards. The fixture fixes the local time zone, since the lines show local time
 * while the log holds UTC.
 */
#include "telephony/CallHistory.h"

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "TelephonyDevice.h"
#include "dialogbase/MainWindowHandle.h"
#include "device/phone.h"
#include "device/winuser.h"
#include "platform/Input.h"
#include "platform/Model.h"
#include "platform/PhoneSettings.h"
#include "platform/Telephony.h"
#include "resources/CallHistoryResources.h"
#include "resources/ProgramTexts.h"
#include "resources/ResourceIds.h"
#include "telephony/CallHistoryDialog.h"

namespace {

using namespace CallHistoryControl;
using platform::phone::CallRecord;

// 2026-12-24 02:05:07 UTC.
constexpr std::int64_t christmasEveUtc = 1798077907;
// 2026-12-31 20:00:00 UTC.
constexpr std::int64_t newYearsEveUtc = 1798747200;

// Local time seven hours ahead of UTC, with no daylight saving.
class LocalTimeZone {
 public:
  // The old value is copied before setenv, which may invalidate the pointer from getenv. An empty
  // previous_ records that TZ was not set, so the destructor can unset it again instead of leaving
  // an empty value. tzset makes the C library take up the change.
  explicit LocalTimeZone(const char* zone) {
    if (const char* old = std::getenv("TZ")) previous_ = old;
    setenv("TZ", zone, 1);
    tzset();
  }
  ~LocalTimeZone() {
    if (previous_)
      setenv("TZ", previous_->c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }

 private:
  std::optional<std::string> previous_;
};

// FILETIME counts 100-nanosecond units from 1601, which is 11644473600 seconds before the Unix
// epoch, split into two 32-bit halves. For unixSeconds 0 the count is 116444736000000000, giving
// the high half 0x019DB1DE and the low half 0xD53E8000.
FILETIME fileTimeOf(std::int64_t unixSeconds) {
  const std::uint64_t units = static_cast<std::uint64_t>(unixSeconds + 11644473600LL) * 10000000ULL;
  return FILETIME{static_cast<DWORD>(units & 0xFFFFFFFF), static_cast<DWORD>(units >> 32)};
}

class CallHistoryTest : public TelephonyDevice {
 protected:
  // The kind is 0 for a missed call, 1 for an incoming and 2 for an outgoing one. A failed
  // ASSERT_TRUE leaves only this helper, so the calling test still runs on.
  void log(std::int64_t start, int kind, std::optional<std::u16string> number,
           std::optional<std::u16string> name = std::nullopt) {
    ASSERT_TRUE(platform::phone::appendCall(CallRecord{start, kind, std::move(number), std::move(name)}));
  }

  // Runs the dialog over the main window; steps run while it is up, with the dialog's handle.
  INT_PTR runDialog(std::vector<std::function<void(HWND)>> steps) {
    // The steps are queued first because DialogBoxParam returns only when the dialog ends, and
    // they run inside its message loop. One step must therefore close the dialog, or the call
    // never returns. dialog() is evaluated within the step, as there is no handle yet at queueing
    // time.
    coretest::StepSource person;
    for (auto& step : steps)
      person.then([this, step] { step(dialog()); });
    return DialogBoxParam(instance, MAKEINTRESOURCE(LayoutTemplate::callHistory), mainWindow, callHistoryDialogProc,
                          0);
  }

  HWND dialog() const {
    for (const auto& w : platform::model::windows())
      if (w.templateId == LayoutTemplate::callHistory) return w.handle;
    return nullptr;
  }


  // A registration under ReturnHotkey with another key, or without MOD_KEYUP, does not count as
  // armed.
  bool returnHotkeyArmed() const {
    for (const auto& h : platform::model::hotkeys())
      if (h.window == mainWindow && h.id == ReturnHotkey) return h.modifiers == MOD_KEYUP && h.key == VK_RETURN;
    return false;
  }

  // POSIX zone strings count hours west of UTC as positive, so "ICT-7" is seven hours ahead:
  // 02:05:07 UTC becomes 09:05:07, and 20:00:00 on 31/12 becomes 03:00:00 on 01/01.
  LocalTimeZone zone{"ICT-7"};
};

TEST_F(CallHistoryTest, ALineHoldsNumberNameKindAndLocalTime) {
  const struct {
    LPCWSTR number;
    LPCWSTR name;
    DWORD kind;
    std::int64_t start;
    std::u16string line;
    // Rows that give no plan use the directory plan, which prints the number as it was logged.
    NumberPlan plan = NumberPlan::directory;
  } cases[] = {
      {u"0438251234", u"Nguyễn Văn An", 1, christmasEveUtc, u"0438251234.(Nguyễn Văn An) gọi đến lúc 09:05:07 24/12"},
      {u"0438251234", nullptr, 0, christmasEveUtc, u"0438251234. gọi nhỡ lúc 09:05:07 24/12"},
      {u"0838225678", nullptr, 2, newYearsEveUtc, u"0838225678. gọi đi lúc 03:00:00 01/01"},
      {u"0838225678", u"", 7, newYearsEveUtc, u"0838225678.() ???? lúc 03:00:00 01/01"},
      {u"+842438251234", nullptr, 2, newYearsEveUtc, u"+842438251234. gọi đi lúc 03:00:00 01/01"},
      // Today's plan: a number of Vietnam in today's form, whose digits before the '.' dial it.
      {u"+842438251234", nullptr, 1, newYearsEveUtc, u"(024) 3825 1234. gọi đến lúc 03:00:00 01/01",
       NumberPlan::today},
      {u"sip:+84912345678@pbx", u"Mai", 1, newYearsEveUtc, u"091 234 56 78.(Mai) gọi đến lúc 03:00:00 01/01",
       NumberPlan::today},
      {u"+12025550100", nullptr, 1, newYearsEveUtc, u"+12025550100. gọi đến lúc 03:00:00 01/01", NumberPlan::today},
  };
  for (const auto& c : cases) {
    CallLogEntry entry{};
    entry.cbSize = sizeof entry;
    entry.ftStartTime = fileTimeOf(c.start);
    entry.kind = c.kind;
    entry.pszNumber = c.number;
    entry.pszName = c.name;
    EXPECT_EQ(callHistoryLine(entry, c.plan), c.line);
  }
}

// The limit is six characters: "04382" has five and is left out, "043825" has six and is listed. A
// missing or empty number is left out too, so five log entries give two lines.
TEST_F(CallHistoryTest, NumbersShorterThanSixCharactersAreNotListed) {
  log(christmasEveUtc, 1, u"0438251234", u"Nguyễn Văn An");
  log(christmasEveUtc, 0, u"04382");
  log(christmasEveUtc, 1, std::nullopt);
  log(newYearsEveUtc, 2, u"043825");
  log(newYearsEveUtc, 1, u"");
  runDialog({[&](HWND d) {
    const auto list = control(d, historyList);
    EXPECT_EQ(list.items, (std::vector<std::u16string>{u"0438251234.(Nguyễn Văn An) gọi đến lúc 09:05:07 24/12",
                                                       u"043825. gọi đi lúc 03:00:00 01/01"}));
    // The horizontal extent is the width in pixels that the list can scroll across, which lets
    // lines wider than the control be read.
    EXPECT_EQ(SendDlgItemMessage(d, historyList, LB_GETHORIZONTALEXTENT, 0, 0), 1000);
    PostMessage(d, WM_CLOSE, 0, 0);
  }});
}

// A selection made in one step is read in the next, so the dialog has handled it in between. The
// text depends on the number and not on the logged name: 0438250000 was logged as "Chị Mai", yet
// the dialog reports no information for 38250000 and adds just the province.
TEST_F(CallHistoryTest, TheSelectedLineShowsItsEntry) {
  addPrivateSubscriber(4, 38259999, u"Bác sĩ Lê Thị Hồng", u"12 Tràng Tiền");
  log(christmasEveUtc, 1, u"0438259999");
  log(christmasEveUtc, 2, u"0438250000", u"Chị Mai");
  log(christmasEveUtc, 0, u"0912345678");
  std::vector<std::u16string> shown;
  bool inFront = false;
  runDialog({[&](HWND d) {
               inFront = platform::model::foreground() == d;
               EXPECT_EQ(control(d, historyList).selected, 0);
               shown.push_back(control(d, infoEdit).text);
               platform::input::select(historyList, 1);
             },
             [&](HWND d) {
               shown.push_back(control(d, infoEdit).text);
               platform::input::select(historyList, 2);
             },
             [&](HWND d) {
               shown.push_back(control(d, infoEdit).text);
               PostMessage(d, WM_CLOSE, 0, 0);
             }});
  EXPECT_EQ(shown, (std::vector<std::u16string>{
                       u"Tên thuê bao: Bác sĩ Lê Thị Hồng \r\nĐịa chỉ thuê bao: 12 Tràng Tiền - Thành phố Hà Nội",
                       u"Không có thông tin từ thuê bao 38250000 - Thành phố Hà Nội",
                       u"Thuê bao không xác định",
                   }));
  EXPECT_TRUE(inFront);
}

// Here the text comes from the selection the dialog makes on opening, without the user choosing a
// line.
TEST_F(CallHistoryTest, ALeadingLineThatDoesNotParseIsShownAsUnidentified) {
  log(christmasEveUtc, 0, u"0912345678");
  std::u16string shown;
  runDialog({[&](HWND d) {
    shown = control(d, infoEdit).text;
    PostMessage(d, WM_CLOSE, 0, 0);
  }});
  EXPECT_EQ(shown, ProgramText::subscriberUnknown);
}

// The number dialled is the part of the line before the '.', so the name in parentheses does not
// reach the phone. The second step closes the dialog, which stays open after the call is placed.
TEST_F(CallHistoryTest, CallDialsTheSelectedNumberAfterThePrompt) {
  log(christmasEveUtc, 1, u"0438251234", u"Nguyễn Văn An");
  boxes.answers = {IDOK};
  runDialog({[&](HWND) { platform::input::tap(callButton); }, [&](HWND d) { PostMessage(d, WM_CLOSE, 0, 0); }});
  expectBoxes({{u"Gọi 0438251234?", u"Phone", MB_OKCANCEL | MB_ICONQUESTION}});
  ASSERT_EQ(platform::phone::dialledByProgram().size(), 1u);
  EXPECT_EQ(platform::phone::dialledByProgram()[0], u"0438251234");
}

// With no line selected there is no number to extract, so Call shows the invalid number box and
// nothing is dialled.
TEST_F(CallHistoryTest, AnEmptyLogLeavesEverythingEmptyAndCallRefuses) {
  runDialog({[&](HWND d) {
               EXPECT_TRUE(control(d, historyList).items.empty());
               EXPECT_EQ(control(d, historyList).selected, -1);
               EXPECT_EQ(control(d, infoEdit).text, u"");
               platform::input::tap(callButton);
             },
             [&](HWND d) { PostMessage(d, WM_CLOSE, 0, 0); }});
  expectBoxes({{ProgramText::invalidNumber, ProgramText::productName, MB_OK, true}});
  EXPECT_TRUE(platform::phone::dialledByProgram().empty());
}

// The phone writes the log itself here: an answered ring is listed as incoming, an unanswered one
// as missed, a dialled number as outgoing.
TEST_F(CallHistoryTest, CallsOfThePhoneAreListedWithTheirKindAndTheCallersName) {
  ASSERT_EQ(platform::telephony::ring(u"0438251234", u"Nguyễn Văn An"), "");
  ASSERT_EQ(platform::telephony::answer(), "");
  ASSERT_EQ(platform::telephony::hangup(), "");
  ASSERT_EQ(platform::telephony::ring(u"0838225678"), "");
  ASSERT_EQ(platform::telephony::hangup(), "");
  ASSERT_EQ(platform::telephony::dial(u"0230381234"), "");
  ASSERT_EQ(platform::telephony::hangup(), "");
  deliverLineEvents();
  std::vector<std::u16string> lines;
  runDialog({[&](HWND d) {
    lines = control(d, historyList).items;
    PostMessage(d, WM_CLOSE, 0, 0);
  }});
  // The times come from the clock, so just the text before them is compared exactly; the rest must
  // have the length of "09:05:07 24/12", 14 characters.
  const std::u16string starts[] = {u"0438251234.(Nguyễn Văn An) gọi đến lúc ", u"0838225678. gọi nhỡ lúc ",
                                   u"0230381234. gọi đi lúc "};
  // An assertion, because the loop below indexes three lines.
  ASSERT_EQ(lines.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(lines[i].substr(0, starts[i].size()), starts[i]);
    EXPECT_EQ(lines[i].size(), starts[i].size() + std::u16string(u"09:05:07 24/12").size());
  }
}

// The close request is tried first because the hotkey, once armed by Cancel, is still armed
// afterwards. The dialog's result tells the two ways out apart: WM_CLOSE or IDCANCEL. Tapping OK
// leaves the dialog open, so the last run needs a second step to end it.
TEST_F(CallHistoryTest, CancelArmsTheReturnHotkeyAndACloseRequestDoesNot) {
  ASSERT_FALSE(returnHotkeyArmed());
  EXPECT_EQ(runDialog({[&](HWND d) { PostMessage(d, WM_CLOSE, 0, 0); }}), WM_CLOSE);
  EXPECT_FALSE(returnHotkeyArmed());
  EXPECT_EQ(runDialog({[&](HWND) { platform::input::tap(cancelButton); }}), IDCANCEL);
  EXPECT_TRUE(returnHotkeyArmed());
  EXPECT_EQ(runDialog({[&](HWND) { platform::input::tap(IDOK); }, [&](HWND d) { PostMessage(d, WM_CLOSE, 0, 0); }}),
            WM_CLOSE)
      << "the title bar's OK is not handled";
}

}  // namespace
