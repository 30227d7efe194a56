// The main window driven message by message inside the test's own device: what no person's
// input can send (other tray events, a hide command twice, changed settings at the end).

#include <gtest/gtest.h>

#include <charconv>
#include <string>
#include <vector>

#include "ProgramProcess.h"
#include "app/EntryPoint.h"
#include "app/MainWindow.h"
#include "dialogbase/MainWindowHandle.h"
#include "device/winuser.h"
#include "platform/DeviceFixture.h"
#include "platform/Script.h"
#include "platform/SystemWindows.h"
#include "resources/ProgramResources.h"
#include "script/Dump.h"
#include "settings/Settings.h"
#include "settings/Theme.h"
#include "telephony/LineMonitor.h"

namespace programtest {
namespace {

// Scripts below spell send-main and change-skin out as plain text, so a changed value here must be
// changed there too.
constexpr const char* sendCommand = "send-main";
constexpr const char* changeCommand = "change-skin";
constexpr const char* callCommand = "call-main";

// Takes the number off the front of the caller's view, so successive calls read successive
// arguments: "273 1 0" gives 273, then 1, then 0. It skips spaces but no tabs, and answers nullopt
// when no digits follow or the value overflows.
std::optional<long long> number(std::string_view& text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  long long value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc()) return std::nullopt;
  text.remove_prefix(static_cast<std::size_t>(end - text.data()));
  return value;
}

class MainWindowMessages : public devicetest::DeviceFixture {
 protected:
  void SetUp() override {
    DeviceFixture::SetUp();
    instance = registerResources(buildProgramResources());
    resetProgram();
    // "send-main MESSAGE WPARAM LPARAM": SendMessage to the main window.
    platform::registerScriptCommand(sendCommand, [](std::string_view a) -> std::string {
      // The three initialisers run from left to right, which is what ties the first number to the
      // message and the last to lParam.
      auto message = number(a), wParam = number(a), lParam = number(a);
      if (!message || !wParam || !lParam) return "usage: send-main MESSAGE WPARAM LPARAM";
      SendMessage(mainWindowHandle, static_cast<UINT>(*message), static_cast<WPARAM>(*wParam),
                  static_cast<LPARAM>(*lParam));
      return {};
    });
    // "call-main MESSAGE WPARAM LPARAM": the main window's procedure itself, its answer kept.
    platform::registerScriptCommand(callCommand, [this](std::string_view a) -> std::string {
      auto message = number(a), wParam = number(a), lParam = number(a);
      if (!message || !wParam || !lParam) return "usage: call-main MESSAGE WPARAM LPARAM";
      // Calling the procedure directly keeps its own return value, which send-main throws away.
      answers.push_back(mainWindowProc(mainWindowHandle, static_cast<UINT>(*message), static_cast<WPARAM>(*wParam),
                                       static_cast<LPARAM>(*lParam)));
      return {};
    });
    // "change-skin N": what the options dialog's OK does to the record.
    platform::registerScriptCommand(changeCommand, [](std::string_view a) -> std::string {
      auto skin = number(a);
      if (!skin) return "usage: change-skin N";
      // The record and its dirty mark change together, in memory; the registry keeps the old skin
      // until the program writes it.
      settings.SkinID = static_cast<INT>(*skin);
      settings.dirty = 1;
      return {};
    });
  }
  // The commands go first because call-main's lambda holds this fixture's address and must not
  // outlast it. The base class comes last, mirroring SetUp, where it came first.
  void TearDown() override {
    platform::unregisterScriptCommand(sendCommand);
    platform::unregisterScriptCommand(changeCommand);
    platform::unregisterScriptCommand(callCommand);
    resetProgram();
    releaseTheme();
    DeviceFixture::TearDown();
  }

  // What a process starts with, for the next run in this one.
  static void resetProgram() {
    mainWindowState = {};
    mainWindowHandle = nullptr;
    settings = {};
    // Deleting null does nothing, so SetUp may reset before any run. Clearing the pointer keeps a
    // second reset, such as TearDown after one inside a test, from deleting the same object twice.
    delete lineMonitor;
    lineMonitor = nullptr;
  }

  // The program runs inside the test's process, so the commands reach its globals and a test can
  // still read mainWindowState once the run is over.
  devicetest::ScriptRun runProgramScript(std::string_view script) {
    return runScript([this] { return runProgram(instance); }, script);
  }

  HINSTANCE instance = nullptr;
  std::vector<INT_PTR> answers;  // of call-main, in order
};

TEST_F(MainWindowMessages, TheTrayCallbackActsOnlyOnATapOnItsOwnIcon) {
  // The first three pairs have the right icon with a wrong event, the last three the right event
  // with a wrong icon; 4999 and 5001 lie on either side of 5000.
  const std::pair<int, int> ignored[] = {{5000, WM_LBUTTONUP}, {5000, WM_LBUTTONDBLCLK}, {5000, 0},
                                         {4999, WM_LBUTTONDOWN}, {5001, WM_LBUTTONDOWN}, {0, WM_LBUTTONDOWN}};
  // The dump before any message is the baseline. With one more after each ignored pair and one
  // after the real tap, 1 + 6 + 1 gives 8 dumps, the size of the list plus 2.
  std::string script = "dump\n";
  for (auto [id, event] : ignored)
    script += "send-main 3025 " + std::to_string(id) + " " + std::to_string(event) + "\ndump\n";
  // 3025 is the tray icon's callback message and 513 is WM_LBUTTONDOWN, so this is the one pair
  // that must act.
  script += "send-main 3025 5000 513\ndump\n";
  const auto r = runProgramScript(script);
  ASSERT_EQ(r.dumps.size(), std::size(ignored) + 2) << (r.errors.empty() ? "" : r.errors[0]);
  const long long windows = r.dumps[0]["objects"]["windows"].integer();
  for (std::size_t i = 1; i <= std::size(ignored); ++i) {
    EXPECT_FALSE(mainWindowOf(r.dumps[i])["visible"].boolean) << i;
    EXPECT_TRUE(hotkeyOf(r.dumps[i], 1).isNull()) << i;
    EXPECT_EQ(r.dumps[i]["objects"]["windows"].integer(), windows) << i;
  }
  const Json& tapped = r.dumps.back();
  EXPECT_TRUE(mainWindowOf(tapped)["visible"].boolean);
  EXPECT_FALSE(hotkeyOf(tapped, 1).isNull());
  EXPECT_EQ(tapped["objects"]["windows"].integer(), windows + 1);
}

TEST_F(MainWindowMessages, HidingTwiceChangesNothingTheSecondTime) {
  // 273 is WM_COMMAND and 1 the id of the "Ẩn" button. The tray tap shows the window first, so
  // that the first command has something to hide.
  const auto r = runProgramScript("tray 5000\nsend-main 273 1 0\ndump\nsend-main 273 1 0\ndump\n");
  ASSERT_EQ(r.dumps.size(), 2u);
  ASSERT_EQ(r.out.size(), 2u);
  // The two dumps are compared as whole lines of text, so a difference in any dumped part of the
  // device fails the test.
  EXPECT_EQ(r.out[0], r.out[1]);
  EXPECT_FALSE(mainWindowOf(r.dumps[1])["visible"].boolean);
  EXPECT_EQ(mainWindowState.hiddenToTray, 1u);
  EXPECT_EQ(mainWindowState.menuBar, nullptr);
}

TEST_F(MainWindowMessages, ATapOnTheShownWindowLeavesItShown) {
  const auto r = runProgramScript("tray 5000\ndump\ntray 5000\ndump\ntap 1\ndump\n");
  ASSERT_EQ(r.dumps.size(), 3u);
  const Json& again = r.dumps[1];
  EXPECT_TRUE(mainWindowOf(again)["visible"].boolean);
  EXPECT_EQ(again["foreground"].integer(), mainWindowOf(again)["handle"].integer());
  EXPECT_FALSE(hotkeyOf(again, 1).isNull());
  // An unchanged handle shows that the second tap kept the menu bar instead of making another.
  EXPECT_EQ(again["menuBar"]["handle"].integer(), r.dumps[0]["menuBar"]["handle"].integer());
  EXPECT_EQ(again["objects"]["windows"].integer(), r.dumps[0]["objects"]["windows"].integer());
  // Still shown as far as the window knows: "Ẩn" hides it.
  EXPECT_FALSE(mainWindowOf(r.dumps[2])["visible"].boolean);
}

TEST_F(MainWindowMessages, ExitWritesChangedSettingsAndACloseRequestDoesNot) {
  struct Case {
    const char* ending;
    long long storedSkin;
  };
  // The close request first: both runs share the device's registry.
  for (const Case& c : {Case{"close\n", 0}, Case{"tap 2\n", 3}}) {
    const auto r = runProgramScript(std::string("dump\ntray 5000\nchange-skin 3\n") + c.ending);
    EXPECT_EQ(r.result, 1) << c.ending;
    ASSERT_EQ(r.dumps.size(), 1u);
    // Both runs must find 0 here. The close request leaves the registry as it was, so the second
    // run starts from 0 too; in the other order the close run would find the 3 stored by Exit.
    EXPECT_EQ(registryValue(r.dumps[0], "SkinID")["number"].integer(), 0);
    bool ok = false;
    // Exit writes the settings after the script's last line, so the result is read from a dump
    // taken once the program has returned.
    const Json after = devicetest::parseJson(platform::script::dumpDevice(), &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(registryValue(after, "SkinID")["number"].integer(), c.storedSkin) << c.ending;
    EXPECT_EQ(after["tray"].size(), 0u) << c.ending;
    resetProgram();
  }
}

TEST_F(MainWindowMessages, TheNumberEditsCaretIsInTheDumpAndTheDPadMovesIt) {
  const auto r = runProgramScript("tray 5000\ntype 1012 0438\ndump\nkey LEFT\nkey LEFT\ndump\n");
  ASSERT_EQ(r.dumps.size(), 2u);
  // Equal ends mean a bare caret with nothing selected: after the four typed digits it stands at
  // 4, and two LEFT keys bring it to 2.
  const long long expected[][2] = {{4, 4}, {2, 2}};
  for (std::size_t i = 0; i < 2; ++i) {
    const Json& edit = mainWindowOf(r.dumps[i])["controls"].find("id", 1012);
    ASSERT_EQ(edit["selection"].size(), 2u);
    EXPECT_EQ(edit["selection"][0].integer(), expected[i][0]);
    EXPECT_EQ(edit["selection"][1].integer(), expected[i][1]);
  }
}

TEST_F(MainWindowMessages, TheKeysReleaseDoesNothingDuringACall) {
  // WM_HOTKEY (786) of Return: released (key-up modifier in the low word), then pressed.
  const auto r = runProgramScript("ring 0838225678\nsend-main 786 0 " + std::to_string(MAKELPARAM(0x1000, VK_RETURN)) +
                                  "\ndump\nsend-main 786 0 " + std::to_string(MAKELPARAM(0, VK_RETURN)) + "\ndump\n");
  ASSERT_EQ(r.dumps.size(), 2u);
  // The call alone has not opened template 130, and the release must not either. The press that
  // follows does, which shows that the key was live all along.
  EXPECT_TRUE(r.dumps[0]["windows"].find("template", 130).isNull());
  EXPECT_FALSE(r.dumps[1]["windows"].find("template", 130).isNull());
}

TEST_F(MainWindowMessages, ASecondStartDoesNotArmTheReturnHotkey) {
  const auto r = runProgramScript("send-main 273 99 1\ndump\nsend-main 273 99 1\ndump\n");
  ASSERT_EQ(r.dumps.size(), 2u);
  for (const Json& d : r.dumps) {
    EXPECT_TRUE(mainWindowOf(d)["visible"].boolean);
    EXPECT_TRUE(hotkeyOf(d, 1).isNull());
  }
  EXPECT_EQ(r.dumps[1]["objects"]["windows"].integer(), r.dumps[0]["objects"]["windows"].integer());
  // This start shows the window without the tray tap, so there is no hotkey 1, and the window does
  // not count as hidden to the tray.
  EXPECT_EQ(mainWindowState.hiddenToTray, 0u);
}

// TRUE for what the window handles in full (hide, Exit, a close request), FALSE for the rest.
TEST_F(MainWindowMessages, TheProcedureAnswersEachMessageAsItsTableSays) {
  struct Message {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    INT_PTR answer;
  };
  // The rows are sent in this order to one running window, so each meets the state the rows above
  // left. The hide stands near the end, and the tray tap after it shows the window again before
  // the ending.
  const Message shown[] = {
      {WM_COMMAND, 1013, 0, FALSE},
      {WM_COMMAND, 99, 1, FALSE},
      {WM_COMMAND, 5, 1, FALSE},
      {WM_COMMAND, 3, 1, FALSE},
      {WM_COMMAND, 4, 1, FALSE},
      {WM_COMMAND, 104, 0, FALSE},
      {WM_COMMAND, MAKEWPARAM(1012, EN_CHANGE), 0, FALSE},
      {WM_COMMAND, 4242, 0, FALSE},
      {WM_HOTKEY, 1, MAKELPARAM(0x1000, VK_RETURN), FALSE},
      {WM_SIZE, 0, 0, FALSE},
      {3025, 5000, WM_LBUTTONUP, FALSE},
      {WM_TIMER, 1, 0, FALSE},
      {WM_COMMAND, 1, 0, TRUE},
      {3025, 5000, WM_LBUTTONDOWN, FALSE},
  };
  // Either message ends the program, so each needs a run of its own.
  const Message endings[] = {{WM_CLOSE, 0, 0, TRUE}, {WM_COMMAND, 2, 0, TRUE}};
  for (const Message& end : endings) {
    std::string script = "tray 5000\n";
    for (const Message& m : shown)
      script += std::string(callCommand) + " " + std::to_string(m.message) + " " + std::to_string(m.wParam) + " " +
                std::to_string(m.lParam) + "\n";
    script += std::string(callCommand) + " " + std::to_string(end.message) + " " + std::to_string(end.wParam) + " 0\n";
    // The list belongs to the fixture and would otherwise still hold the first run's answers.
    answers.clear();
    const auto r = runProgramScript(script);
    EXPECT_EQ(r.result, 1) << end.message;
    EXPECT_TRUE(r.errors.empty()) << r.errors[0];
    // One answer for each of the 14 rows and one for the ending; checking the count first keeps
    // the indexes below in range.
    ASSERT_EQ(answers.size(), std::size(shown) + 1) << end.message;
    for (std::size_t i = 0; i < std::size(shown); ++i)
      EXPECT_EQ(answers[i], shown[i].answer) << shown[i].message << " " << shown[i].wParam;
    EXPECT_EQ(answers.back(), end.answer) << end.message;
    resetProgram();
  }
}

// A second start looks for the main window's caption with its full stop, in the first 500
// units of each title; the other dialogs' captions lack the stop.
TEST_F(MainWindowMessages, OnlyTheMainWindowsCaptionIsTakenForTheRunningInstance) {
  // The caption is 21 units long. After 478 fillers it ends at unit 499 and is found; after 479 it
  // ends at unit 500 and is missed. The match may stand anywhere before that limit, but letter
  // case and the final stop must agree.
  const std::pair<std::u16string, bool> titles[] = {
      {u"KestrelCallerBox 2.0.", true},
      {u"Cửa sổ KestrelCallerBox 2.0. nữa", true},
      {u"KestrelCallerBox 2.0", false},
      {u"About KestrelCallerBox 2.0", false},
      {u"kestrelcallerbox 2.0.", false},
      {std::u16string(478, u'x') + u"KestrelCallerBox 2.0.", true},
      {std::u16string(479, u'x') + u"KestrelCallerBox 2.0.", false},
  };
  for (std::size_t i = 0; i < std::size(titles); ++i) {
    SCOPED_TRACE(i);
    const auto& [title, found] = titles[i];
    platform::SystemWindowParams params;
    params.className = "test";
    params.title = title;
    const HWND window = platform::createSystemWindow(std::move(params));
    ASSERT_NE(window, nullptr);
    // Cleared in each round, so that a handle found for an earlier title cannot pass for this one.
    runningInstanceWindow = nullptr;
    // The answer follows the EnumWindows convention: FALSE stops the search at a match, TRUE goes
    // on to the next window.
    EXPECT_EQ(findRunningInstance(window, 0), found ? FALSE : TRUE);
    EXPECT_EQ(runningInstanceWindow, found ? window : nullptr);
    platform::destroySystemWindow(window);
  }
  // resetProgram does not touch this global, so the test clears it itself.
  runningInstanceWindow = nullptr;
}

}  // namespace
}  // namespace programtest
