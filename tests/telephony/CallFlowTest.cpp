/*
 * Plays whole calls on the platform's simulated phone and checks the popup, the phone's own call
 * window and the popup hotkey after each step. Tests that place calls begin with startMonitor,
 * which fixes the key and starts the line monitor that reacts to the calls. They then give run a
 * table of steps: the acts go in through the platform as rings, hang-ups, taps or key presses, and
 * seen() gathers the result from the window list, the hotkey list and callUiState. Other tests
 * call onHotkey directly, with no monitor events in between.
 */
#include "telephony/CallFlow.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "TelephonyDevice.h"
#include "dialogbase/MainWindowHandle.h"
#include "device/winuser.h"
#include "platform/Input.h"
#include "platform/Model.h"
#include "platform/Pump.h"
#include "platform/Telephony.h"
#include "resources/CallPopupResources.h"
#include "resources/ResourceIds.h"
#include "settings/Settings.h"
#include "settings/Theme.h"
#include "telephony/CallUiState.h"
#include "telephony/LineMonitor.h"

namespace telephony = platform::telephony;
using platform::input::Key;

namespace {

// What a person sees after a step.
struct Seen {
  bool popupOpen;
  std::optional<bool> phoneWindowShown;  // nullopt: no call window
  DWORD popupShown;
  bool popupKeyArmed;
};

struct Step {
  const char* what;
  std::function<void()> act;
  Seen seen;
};

class CallFlowTest : public TelephonyDevice {
 protected:
  // The choice must be stored before applyTheme, which derives theme.callHotkeyKey from it: 0
  // gives Return, 1 Left, 2 Right, 3 Up and 4 Down. The LineMonitor object is gone when this
  // method returns; the static start and the later events work on what its constructor left
  // behind.
  void startMonitor(int hotkeyChoice) {
    settings.HotKey = hotkeyChoice;
    applyTheme();
    LineMonitor made(mainWindow, instance, settings.Caption);
    ASSERT_EQ(LineMonitor::start(), 1);
  }

  // Only a visible window counts, so a popup that is hidden but still exists reads as closed.
  static HWND popup() {
    for (const auto& w : platform::model::windows())
      if (w.templateId == LayoutTemplate::callPopup && w.visible) return w.handle;
    return nullptr;
  }

  Seen seen() const {
    Seen s{popup() != nullptr, std::nullopt, callUiState.popupShown, false};
    if (HWND phone = telephony::callWindow()) s.phoneWindowShown = IsWindowVisible(phone) != 0;
    // The key counts as armed only if the main window registered it under PopupHotkey, with
    // MOD_KEYUP and with the key the theme holds now.
    for (const auto& h : platform::model::hotkeys())
      if (h.window == mainWindow && h.id == PopupHotkey) s.popupKeyArmed = h.modifiers == MOD_KEYUP && h.key == theme.callHotkeyKey;
    return s;
  }

  // Runs the steps as a person would, each once the device has settled after the last.
  void run(const std::vector<Step>& steps) {
    // Each step queues two entries, the act and then the check, so the check sees the settled
    // result of its act. The check keeps a reference into steps, so the pump has to finish before
    // run returns.
    coretest::StepSource person;
    for (const Step& step : steps) {
      person.then(step.act);
      person.then([this, &step] {
        SCOPED_TRACE(step.what);
        const Seen now = seen();
        EXPECT_EQ(now.popupOpen, step.seen.popupOpen);
        EXPECT_EQ(now.phoneWindowShown, step.seen.phoneWindowShown);
        EXPECT_EQ(now.popupShown, step.seen.popupShown);
        EXPECT_EQ(now.popupKeyArmed, step.seen.popupKeyArmed);
      });
    }
    platform::runUntil([&] { return person.done(); });
    // A step table must therefore end with the popup closed.
    EXPECT_EQ(popup(), nullptr);
  }

  // Returns the act instead of performing it, because the ring must happen when run reaches the
  // step, not while the table is built. The number is captured by value so that it lasts until
  // then.
  static std::function<void()> ring(std::u16string number = u"0438251234") {
    return [number] { EXPECT_EQ(telephony::ring(number), ""); };
  }
  static std::function<void()> dial() {
    return [] { EXPECT_EQ(telephony::dial(u"0838225678"), ""); };
  }
  static std::function<void()> hangup() {
    return [] { EXPECT_EQ(telephony::hangup(), ""); };
  }
  static std::function<void()> press(Key key) {
    return [key] { EXPECT_EQ(platform::input::key(key), ""); };
  }
};

// These name the columns of the step tables: {closed, shown, 0, armed} reads as no popup, the
// phone's window visible, popupShown 0 and the hotkey registered.
constexpr bool open = true;
constexpr bool closed = false;
constexpr bool shown = true;
constexpr bool hidden = false;
constexpr bool armed = true;
constexpr bool disarmed = false;

TEST_F(CallFlowTest, IncomingCallWithTheWindowHidden) {
  startMonitor(1);
  run({
      {"ring", ring(), {closed, shown, 0, armed}},
      {"first press", press(Key::left), {open, hidden, 1, armed}},
      {"second press", press(Key::left), {closed, shown, 0, armed}},
      {"third press", press(Key::left), {open, hidden, 1, armed}},
      {"fourth press", press(Key::left), {closed, shown, 0, armed}},
      {"hang up", hangup(), {closed, std::nullopt, 0, disarmed}},
  });
  EXPECT_EQ(callUiState.callIdle, 1u);
}

TEST_F(CallFlowTest, IncomingCallWithTheWindowLeftAlone) {
  // With HideDlg at 0 a press opens the popup but leaves the phone's window visible; the end of
  // the call still hides it.
  settings.HideDlg = 0;
  startMonitor(2);
  run({
      {"ring", ring(), {closed, shown, 0, armed}},
      {"first press", press(Key::right), {open, shown, 1, armed}},
      {"second press", press(Key::right), {closed, shown, 0, armed}},
      {"hang up", hangup(), {closed, std::nullopt, 0, disarmed}},
  });
  EXPECT_EQ(phoneWindowShownAtCallEnd, std::optional<bool>(false)) << "hidden at the call's end all the same";
}

// In an outgoing call, closing the popup does not bring the phone's window back, so it stays
// hidden from the first press to the hang-up. The incoming call that follows gets its window back
// on the second press, so the suppression must not outlast the call that set it.
TEST_F(CallFlowTest, OutgoingCallLeavesThePhonesWindowHidden) {
  startMonitor(3);
  run({
      {"dial", dial(), {closed, shown, 0, armed}},
      {"first press", press(Key::up), {open, hidden, 1, armed}},
      {"second press", press(Key::up), {closed, hidden, 0, armed}},
      {"third press", press(Key::up), {open, hidden, 1, armed}},
      {"hang up", hangup(), {closed, std::nullopt, 0, disarmed}},
      {"ring", ring(), {closed, shown, 0, armed}},
      {"the first press opens the popup", press(Key::up), {open, hidden, 1, armed}},
      {"closed again: the window is shown for an incoming call", press(Key::up), {closed, shown, 0, armed}},
      {"hang up", hangup(), {closed, std::nullopt, 0, disarmed}},
  });
  EXPECT_EQ(callUiState.restoreSuppressed, 0u);
}

// If popupShown stayed 1 after the Close button or WM_CLOSE, the next press would be taken as a
// closing one and no popup would open.
TEST_F(CallFlowTest, ClosingThePopupItselfClearsTheFlagAndShowsThePhonesWindow) {
  startMonitor(4);
  const auto tapClose = [] { EXPECT_EQ(platform::input::tap(CallPopupControl::closeButton), ""); };
  // The handle is read when the step runs, since no popup is open yet while the table is built.
  const auto closeRequest = [] { PostMessage(callUiState.popupWindow, WM_CLOSE, 0, 0); };
  run({
      {"ring", ring(), {closed, shown, 0, armed}},
      {"press", press(Key::down), {open, hidden, 1, armed}},
      {"Close button", tapClose, {closed, shown, 0, armed}},
      {"press: the popup", press(Key::down), {open, hidden, 1, armed}},
      {"close request", closeRequest, {closed, shown, 0, armed}},
      {"press: the popup", press(Key::down), {open, hidden, 1, armed}},
      {"press: closed by the key", press(Key::down), {closed, shown, 0, armed}},
      {"hang up", hangup(), {closed, std::nullopt, 0, disarmed}},
  });
}

// The hang-up has to reset popupShown as well as close the popup, or the first press of the next
// call would count as a closing one.
TEST_F(CallFlowTest, TheCallEndingWhileThePopupIsOpenClosesIt) {
  startMonitor(1);
  run({
      {"ring", ring(), {closed, shown, 0, armed}},
      {"press", press(Key::left), {open, hidden, 1, armed}},
      {"hang up", hangup(), {closed, std::nullopt, 0, disarmed}},
      {"next call", ring(u"0838225678"), {closed, shown, 0, armed}},
      {"the first press opens", press(Key::left), {open, hidden, 1, armed}},
      {"hang up", hangup(), {closed, std::nullopt, 0, disarmed}},
  });
  EXPECT_EQ(phoneWindowShownAtCallEnd, std::optional<bool>(false));
}

TEST_F(CallFlowTest, OnlyAPressOfTheFiveKeysActs) {
  // As in WM_HOTKEY, the high word is the virtual key and the low word the modifiers. 0x00250000
  // is Left with no modifiers and acts; 0x00251000 is Left with MOD_KEYUP, its release, and is
  // ignored. 0x0025000D is ignored as well, because its low word is not zero.
  const struct {
    LPARAM param;
    bool acts;
  } cases[] = {
      {0x000D0000, true},  {0x00250000, true},  {0x00260000, true},  {0x00270000, true},
      {0x00280000, true},  {0x000D1000, false}, {0x00251000, false}, {0x00410000, false},
      {0x00000000, false}, {0x000D0001, false}, {0x0025000D, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.param);
    // Set again for each case, because a press that acts clears popupShown; an ignored one leaves
    // the 1 in place.
    callUiState.callIdle = 0;
    callUiState.popupShown = 1;
    EXPECT_EQ(onHotkey(c.param), 0);
    EXPECT_EQ(callUiState.popupShown, c.acts ? 0u : 1u);
  }
}

TEST_F(CallFlowTest, WhatThePopupAndTheMainWindowSay) {
  // The first number below is this entry with its prefix: 0, area 4, then 38259999.
  addPrivateSubscriber(4, 38259999, u"Bác sĩ Lê Thị Hồng", u"12 Tràng Tiền");
  startMonitor(1);
  // The main window joins address and province with " - ", the popup with a bare "-". The second
  // number has a known province but no subscriber; the third has neither, so its texts name no
  // place.
  const struct {
    std::u16string number;
    std::u16string mainWindowText;
    std::u16string popupBody;
  } cases[] = {
      {u"0438259999", u"Tên thuê bao: Bác sĩ Lê Thị Hồng \r\nĐịa chỉ thuê bao: 12 Tràng Tiền - Thành phố Hà Nội",
       u"Tên thuê bao: Bác sĩ Lê Thị Hồng \r\nĐịa chỉ thuê bao: 12 Tràng Tiền-Thành phố Hà Nội"},
      {u"0838225678", u"Không có thông tin từ thuê bao 38225678 - TP Hồ Chí Minh",
       u"Không có thông tin hoặc thiếu dữ liệu TP Hồ Chí Minh"},
      {u"0912345678", u"Không có thông tin từ thuê bao 0912345678", u"Không có dữ liệu cho thuê bao này "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.number.begin(), c.number.end()));
    std::u16string title, body;
    run({
        {"ring", ring(c.number), {closed, shown, 0, armed}},
        {"press", press(Key::left), {open, hidden, 1, armed}},
        {"read", [&] {
           // Read while the popup is up, because its controls cannot be found once the next press
           // has closed it.
           title = controlText(popup(), CallPopupControl::titleEdit);
           body = controlText(popup(), CallPopupControl::bodyEdit);
         }, {open, hidden, 1, armed}},
        {"press", press(Key::left), {closed, shown, 0, armed}},
        {"hang up", hangup(), {closed, std::nullopt, 0, disarmed}},
    });
    EXPECT_EQ(title, u"Thông tin thuê bao " + c.number);
    EXPECT_EQ(body, c.popupBody);
    EXPECT_EQ(controlText(mainWindow, MainWindowControl::numberEdit), c.number);
    EXPECT_EQ(controlText(mainWindow, MainWindowControl::infoEdit), c.mainWindowText);
  }
}

TEST_F(CallFlowTest, ReturnAsThePopupKeyAlsoLooksTheTypedNumberUp) {
  addPrivateSubscriber(4, 38259999, u"Bác sĩ Lê Thị Hồng", u"12 Tràng Tiền");
  startMonitor(0);
  const std::u16string found =
      u"Tên thuê bao: Bác sĩ Lê Thị Hồng \r\nĐịa chỉ thuê bao: 12 Tràng Tiền - Thành phố Hà Nội";
  SetDlgItemText(mainWindow, MainWindowControl::numberEdit, u"0438259999");
  EXPECT_EQ(onHotkey(0x00250000), 0);
  EXPECT_EQ(controlText(mainWindow, MainWindowControl::infoEdit), u"") << "no call: Left does nothing";
  EXPECT_EQ(onHotkey(0x000D0000), 0);
  EXPECT_EQ(controlText(mainWindow, MainWindowControl::infoEdit), found) << "no call: Return looks up";

  SetDlgItemText(mainWindow, MainWindowControl::infoEdit, u"");
  run({
      {"ring", ring(u"0912345678"), {closed, shown, 0, armed}},
      {"press", press(Key::returnKey), {open, hidden, 1, armed}},
      {"press", press(Key::returnKey), {closed, shown, 0, armed}},
      {"hang up", hangup(), {closed, std::nullopt, 0, disarmed}},
  });
  // In the test above, where Left is the key, a call from this number leaves "Không có thông tin
  // từ thuê bao 0912345678" in the info field. The different text expected here shows that the
  // closing Return also ran the lookup.
  EXPECT_EQ(controlText(mainWindow, MainWindowControl::numberEdit), u"0912345678");
  EXPECT_EQ(controlText(mainWindow, MainWindowControl::infoEdit), u"Thuê bao không xác định")
      << "after the popup the typed number, now the caller's, is looked up";
}

}  // namespace
