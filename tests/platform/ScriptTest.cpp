/*
 * Runs a small sample program under scripts of typed commands and checks the JSON dumps, error
 * lines and exit result they leave. Commands act while the program is in its message loop, so a
 * dump shows the state the earlier lines led to; when the lines run out, the program is closed.
 * runSample() is the usual way in, and control() picks a control out of the frontmost window of a
 * dump. Other tests add commands, dump sections or event sources of their own, read overlong lines
 * from a pipe, or check the escapes of typed text.
 */
#include <algorithm>
#include <chrono>
#include <string>

#include "DeviceFixture.h"
#include "SampleProgram.h"
#include "device/winuser.h"
#include "platform/DialogTemplate.h"
#include "platform/EventSource.h"
#include "platform/Script.h"
#include "script/LineInput.h"
#include "script/ScriptCommands.h"

#include <unistd.h>

#include <thread>

namespace {

using devicetest::Json;
using devicetest::ScriptRun;

class ScriptTest : public devicetest::DeviceFixture {
 protected:
  // The module is captured by value, so the callback does not depend on this function's locals.
  ScriptRun runSample(std::string_view script) {
    HINSTANCE module = registerResources(sample::resources());
    return runScript([module] { return sample::run(module); }, script);
  }

  // Returns a reference into the dump, so the ScriptRun must be kept in a variable while it is
  // used. Index 0 is the window in front.
  static const Json& control(const Json& dump, int id) { return dump["windows"][0]["controls"].find("id", id); }
};

TEST_F(ScriptTest, InputCommandsReachTheProgram) {
  const ScriptRun run = runSample(
      "type 10 Ann\n"
      "tap 11\n"
      "dump\n"
      "select 12 1\n"
      "tap 13\n"
      "dump\n"
      "menu 301\n"
      "dump\n");
  // The message after << is evaluated just on failure, so front() is not called on an empty list.
  EXPECT_TRUE(run.errors.empty()) << run.errors.front();
  ASSERT_EQ(run.dumps.size(), 3u);
  EXPECT_EQ(control(run.dumps[0], sample::nameEdit)["text"].string, "Ann");
  EXPECT_EQ(control(run.dumps[0], sample::resultText)["text"].string, "Hello, Ann");
  EXPECT_EQ(control(run.dumps[1], sample::colourList)["selected"].integer(), 1);
  EXPECT_EQ(control(run.dumps[1], sample::resultText)["text"].string, "colour 1");
  EXPECT_TRUE(control(run.dumps[1], sample::rememberCheck)["checked"].boolean);
  EXPECT_EQ(control(run.dumps[2], sample::resultText)["text"].string, "hi");
  // The end of the script closed the program.
  EXPECT_EQ(run.result, 1);
}

TEST_F(ScriptTest, TitleBarOkAndTrayIcon) {
  const ScriptRun run = runSample("ok\ndump\ntray 7\ndump\ntray 8\n");
  ASSERT_EQ(run.dumps.size(), 2u);
  // The title bar's OK hides the window but does not end the program. A hidden window is still
  // listed, and the tray icon brings it back.
  EXPECT_FALSE(run.dumps[0]["windows"][0]["visible"].boolean);
  EXPECT_TRUE(run.dumps[1]["windows"][0]["visible"].boolean);
  EXPECT_EQ(control(run.dumps[1], sample::resultText)["text"].string, "tray");
  ASSERT_EQ(run.errors.size(), 1u);
  EXPECT_EQ(run.errors[0], "no tray icon 8");
}

TEST_F(ScriptTest, CommandsWithoutArgumentsRefuseWordsAndDoNothing) {
  const ScriptRun run = runSample("rotate 90\nok now\nclose it\nhelp me\ndump all\ndump\n");
  // A refused command must have no effect: the screen is still 240 wide (no rotate), the window
  // still visible (no ok), and the dump still runs (no close).
  EXPECT_EQ(run.errors, (std::vector<std::string>{"usage: rotate", "usage: ok", "usage: close", "usage: help", "usage: dump"}));
  EXPECT_EQ(run.out.size(), 1u);  // the one dump, no help text
  ASSERT_EQ(run.dumps.size(), 1u);
  EXPECT_EQ(run.dumps[0]["screen"][0].integer(), 240);
  EXPECT_TRUE(run.dumps[0]["windows"][0]["visible"].boolean);
}

TEST_F(ScriptTest, KeysReachHotkeysAndCloseEndsTheProgram) {
  const ScriptRun run = runSample("key return\ndump\nclose\ndump\n");
  EXPECT_TRUE(run.errors.empty());
  ASSERT_EQ(run.dumps.size(), 1u);  // the program ended at close
  EXPECT_EQ(control(run.dumps[0], sample::resultText)["text"].string, "hotkey 1");
  const Json& hotkeys = run.dumps[0]["hotkeys"];
  ASSERT_EQ(hotkeys.size(), 1u);
  EXPECT_EQ(hotkeys[0]["window"].integer(), run.dumps[0]["windows"][0]["handle"].integer());
  EXPECT_EQ(hotkeys[0]["id"].integer(), sample::returnHotkey);
  EXPECT_EQ(hotkeys[0]["modifiers"].integer(), MOD_KEYUP);
  EXPECT_EQ(hotkeys[0]["key"].integer(), VK_RETURN);
  EXPECT_EQ(run.result, 1);
}

TEST_F(ScriptTest, MessageBoxAnsweredAndLoggedOnce) {
  // The script goes on while the message box is open, which lets the next line answer it.
  const ScriptRun run = runSample("menu 302\nanswer CANCEL\ndump\ndump\nanswer OK\n");
  ASSERT_EQ(run.dumps.size(), 2u);
  const Json& boxes = run.dumps[0]["messageBoxes"];
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0]["text"].string, "Sure?");
  EXPECT_EQ(boxes[0]["caption"].string, "Sample");
  EXPECT_EQ(boxes[0]["buttons"].string, "OKCANCEL");
  EXPECT_EQ(boxes[0]["answer"].string, "CANCEL");
  EXPECT_EQ(boxes[0]["owner"].integer(), run.dumps[0]["windows"][0]["handle"].integer());
  EXPECT_EQ(control(run.dumps[0], sample::resultText)["text"].string, "no");
  // An answered box appears in one dump and is then dropped, so the second dump lists none.
  EXPECT_EQ(run.dumps[1]["messageBoxes"].size(), 0u);
  ASSERT_EQ(run.errors.size(), 1u);  // no box left to answer
}

TEST_F(ScriptTest, BareAnswerPicksUpTheCallWhileAnswerOkStillAnswersABox) {
  // With a box and a ringing call both waiting, the word after answer decides: without one the
  // call is picked up, with OK the box is answered.
  const ScriptRun run = runSample("menu 302\nring 0437654321\nanswer\nanswer OK\ndump\nhangup\n");
  EXPECT_TRUE(run.errors.empty()) << run.errors.front();
  ASSERT_EQ(run.dumps.size(), 1u);
  EXPECT_EQ(run.dumps[0]["phone"]["state"].string, "connected");
  EXPECT_EQ(run.dumps[0]["messageBoxes"][0]["answer"].string, "OK");
  // Looked up by template and not as window 0, since the call may have put another window in
  // front.
  EXPECT_EQ(run.dumps[0]["windows"].find("template", sample::dialogId)["controls"].find("id", sample::resultText)["text"].string, "yes");
}

TEST_F(ScriptTest, RotateResizesTheFullScreenDialog) {
  const ScriptRun run = runSample("dump\nrotate\ndump\n");
  ASSERT_EQ(run.dumps.size(), 2u);
  // In both orientations the dialog is 52 rows lower than the screen: 320 - 52 = 268 upright and
  // 240 - 52 = 188 after the turn.
  EXPECT_EQ(control(run.dumps[0], sample::sizeText)["text"].string, "240x268");
  EXPECT_EQ(run.dumps[1]["screen"][0].integer(), 320);
  EXPECT_EQ(run.dumps[1]["screen"][1].integer(), 240);
  EXPECT_EQ(control(run.dumps[1], sample::sizeText)["text"].string, "320x188");
  EXPECT_EQ(run.dumps[1]["windows"][0]["rect"][2].integer(), 320);
}

TEST_F(ScriptTest, ErrorsArePrintedAndTheScriptGoesOn) {
  // The comment and the empty line give no error. The doubled escapes reach the script as two
  // backslashes, which typing turns into one.
  const ScriptRun run = runSample(
      "# a comment\n"
      "\n"
      "bogus 1\n"
      "tap 99\n"
      "select 12 x\n"
      "key SIDEWAYS\n"
      "answer OK\n"
      "menu 999\n"
      "type 10 back\\\\slash\n"
      "dump\n");
  const std::vector<std::string> expected = {
      "unknown command: bogus",
      "the window in front has no control 99",
      "usage: select ID|NAME INDEX",
      "usage: key RETURN|LEFT|UP|RIGHT|DOWN",
  };
  // Six errors at least: the four listed, one for answer with no box open, whose wording is not
  // checked, and the one for menu 999 at index 5.
  ASSERT_GE(run.errors.size(), expected.size() + 2);
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(run.errors[i], expected[i]);
  EXPECT_EQ(run.errors[5], "no menu-bar button or menu item 999");
  ASSERT_EQ(run.dumps.size(), 1u);
  EXPECT_EQ(control(run.dumps[0], sample::nameEdit)["text"].string, "back\\slash");
}

// A line longer than a script line may be is refused by its number and the script goes on;
// from a pipe it is cut as it comes, so that it never fills the memory.
TEST_F(ScriptTest, OverlongLinesAreRefusedAndTheRestRuns) {
  const std::string overlong = "type 10 " + std::string(platform::script::longestScriptLine, 'x');
  const ScriptRun run = runSample(overlong + "\nbogus 1\n");
  ASSERT_EQ(run.errors.size(), 2u);
  EXPECT_EQ(run.errors[0], "longer than 65536 bytes; not run");
  EXPECT_EQ(run.errors[1], "unknown command: bogus");

  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  // A megabyte is more than a pipe normally holds, so writing on the reading thread would block
  // for good; the writer needs its own.
  std::thread writer([&] {
    const std::string text = std::string(1 << 20, 'y') + "\nsleep 0\n" + std::string(70000, 'z');
    for (std::size_t at = 0; at < text.size();) {
      // write may take just part of the text, so the loop goes on from where it stopped.
      ssize_t n = ::write(fds[1], text.data() + at, text.size() - at);
      if (n <= 0) break;
      at += static_cast<std::size_t>(n);
    }
    ::close(fds[1]);
  });
  platform::script::DescriptorLines lines(fds[0]);
  std::vector<std::string> got;
  // The limit on rounds makes a reader that never reaches its end fail the checks below instead of
  // looping forever.
  for (int rounds = 0; rounds < 100000 && !lines.ended(); ++rounds) {
    lines.waitForLine();
    if (std::optional<std::string> line = lines.nextLine()) got.push_back(*line);
  }
  // Joined before the read end is closed, because writing to a pipe without a reader raises
  // SIGPIPE.
  writer.join();
  ::close(fds[0]);
  ASSERT_EQ(got.size(), 3u);
  // An overlong line is cut to one byte more than the limit, 65537 of 1048576, which is enough to
  // recognise it as too long. The rest is thrown away and not returned as further lines, so the
  // count stays at 3.
  EXPECT_EQ(got[0], std::string(platform::script::longestScriptLine + 1, 'y'));
  EXPECT_EQ(got[1], "sleep 0");
  // The last line has no newline; the end of the pipe completes it.
  EXPECT_EQ(got[2], std::string(platform::script::longestScriptLine + 1, 'z'));
  EXPECT_EQ(lines.lineNumber(), 3);
}

TEST_F(ScriptTest, RegisteredCommandsAndDumpSections) {
  std::string seen;
  platform::registerScriptCommand("echo", [&seen](std::string_view a) {
    seen = a;
    // What a command returns is its error text, and an empty one means success.
    return a == "fail" ? std::string("echo failed") : std::string();
  });
  platform::registerDumpSection("extra", [] { return std::string("{\"n\":1}"); });
  platform::setScriptHelpNotes("with the sample:\n  tap 11   greet");
  const ScriptRun run = runSample("echo   hello there\necho fail\nhelp\ndump\n");
  // The notes outlast a run, so they are cleared before the first check that could leave the test.
  platform::setScriptHelpNotes({});
  ASSERT_GE(run.out.size(), 3u);
  // The last line of output is the dump, so the two lines of notes are counted back from it.
  EXPECT_EQ(run.out[run.out.size() - 3], "with the sample:");
  EXPECT_EQ(run.out[run.out.size() - 2], "  tap 11   greet");
  // The second echo overwrote the first, so this shows the argument of the last call.
  EXPECT_EQ(seen, "fail");
  const auto listed = std::find_if(run.out.begin(), run.out.end(), [](const std::string& line) {
    // The added space lets " echo " match at the end of the line too, without matching part of a
    // longer name.
    return line.starts_with("device commands:") && (line + " ").find(" echo ") != std::string::npos;
  });
  EXPECT_NE(listed, run.out.end());
  ASSERT_EQ(run.errors.size(), 1u);
  EXPECT_EQ(run.errors[0], "echo failed");
  ASSERT_EQ(run.dumps.size(), 1u);
  EXPECT_EQ(run.dumps[0]["extra"]["n"].integer(), 1);
  platform::unregisterScriptCommand("echo");
  platform::unregisterDumpSection("extra");
}

TEST_F(ScriptTest, EndOfScriptClosesNestedDialogsThenTheProgram) {
  // The script ends inside the child dialog's loop: the child closes first, then the main.
  const ScriptRun run = runSample("menu 303\ndump\n");
  ASSERT_EQ(run.dumps.size(), 1u);
  EXPECT_EQ(run.dumps[0]["windows"][0]["title"].string, "Child");
  EXPECT_TRUE(run.dumps[0]["windows"][0]["okButton"].boolean);
  // The child has a menu bar of its own without buttons, which is not the same as having none
  // (null).
  EXPECT_TRUE(run.dumps[0]["menuBar"]["buttons"].size() == 0 && !run.dumps[0]["menuBar"].isNull());
  EXPECT_TRUE(run.errors.empty());
  EXPECT_EQ(run.result, 1);
}

TEST_F(ScriptTest, EndOfScriptReachesAHiddenProgramAndAnOpenBox) {
  // ok leaves the program hidden, and the end of the script must still close it with the usual
  // result.
  EXPECT_EQ(runSample("ok\n").result, 1);
  // Here the script ends with the box unanswered; the close has to get past it without reporting
  // an error.
  const ScriptRun withBox = runSample("menu 302\n");
  EXPECT_EQ(withBox.result, 1);
  EXPECT_TRUE(withBox.errors.empty());
}

INT_PTR CALLBACK stubbornProc(HWND, UINT msg, WPARAM, LPARAM) {
  // Claims close and command messages as handled but does nothing, so no request to close ever
  // reaches EndDialog.
  return msg == WM_INITDIALOG || msg == WM_CLOSE || msg == WM_COMMAND ? TRUE : FALSE;
}

TEST_F(ScriptTest, AWindowThatNeverClosesIsDestroyed) {
  auto table = std::make_shared<platform::ResourceTable>();
  platform::DialogTemplateBuilder b;
  b.style(WS_POPUP | WS_CAPTION).rect(0, 0, 50, 50).title(u"Stubborn");
  table->dialogs[1] = b.build();
  HINSTANCE module = registerResources(table);
  const ScriptRun run = runScript(
      [module] { return static_cast<int>(DialogBoxParam(module, MAKEINTRESOURCE(1), nullptr, stubbornProc, 0)); },
      "dump\n");
  ASSERT_EQ(run.errors.size(), 1u);
  // With no way to end it politely, the window is destroyed and one error says so; otherwise the
  // run would never finish.
  EXPECT_NE(run.errors[0].find("does not close"), std::string::npos);
}

// Becomes ready once its moment has come; the script's sleep must keep the pump running.
class LateSource : public platform::EventSource {
 public:
  explicit LateSource(HWND dialog) : dialog_(dialog), due_(std::chrono::steady_clock::now() + std::chrono::milliseconds(20)) {}
  // Asks to be polled each millisecond until it has fired; after that, -1 sets no time limit on
  // the wait.
  int timeoutMs() const override { return fired ? -1 : 1; }
  bool dispatchReady() override {
    if (fired || std::chrono::steady_clock::now() < due_) return false;
    fired = true;
    SetDlgItemText(dialog_, sample::resultText, u"late");
    return true;
  }
  bool fired = false;

 private:
  HWND dialog_;
  std::chrono::steady_clock::time_point due_;
};

TEST_F(ScriptTest, SleepKeepsPumping) {
  // Declared outside the command so that the source outlives the script line that creates it; it
  // is removed from the loop before it is destroyed.
  std::unique_ptr<LateSource> late;
  platform::registerScriptCommand("arm", [&late](std::string_view) {
    // Built while the script runs, because the sample's window is not there earlier. It is due 20
    // ms later, well within the sleep of 200 ms.
    late = std::make_unique<LateSource>(GetForegroundWindow());
    platform::addEventSource(late.get());
    return std::string();
  });
  const ScriptRun run = runSample("arm\nsleep 200\ndump\n");
  platform::removeEventSource(late.get());
  platform::unregisterScriptCommand("arm");
  ASSERT_EQ(run.dumps.size(), 1u);
  EXPECT_EQ(control(run.dumps[0], sample::resultText)["text"].string, "late");
}

TEST_F(ScriptTest, ShowingTheOwnerKeepsItsOpenDialogInFront) {
  // tray 7 shows the owner while its child is open. The child must stay frontmost, so that tap 2
  // finds the child's button and closes it.
  const ScriptRun run = runSample("menu 303\ntray 7\ndump\ntap 2\ndump\n");
  EXPECT_TRUE(run.errors.empty()) << run.errors.front();
  ASSERT_EQ(run.dumps.size(), 2u);
  EXPECT_EQ(run.dumps[0]["windows"][0]["title"].string, "Child");
  EXPECT_EQ(run.dumps[0]["foreground"].integer(), run.dumps[0]["windows"][0]["handle"].integer());
  EXPECT_EQ(control(run.dumps[1], sample::resultText)["text"].string, "child closed");
}

TEST_F(ScriptTest, DumpShape) {
  const ScriptRun run = runSample("type 10 Bo\nselect 12 2\ndump\n");
  ASSERT_EQ(run.dumps.size(), 1u);
  const Json& d = run.dumps[0];
  EXPECT_EQ(d["screen"][0].integer(), 240);
  EXPECT_EQ(d["cursor"].string, "arrow");
  const Json& w = d["windows"][0];
  EXPECT_EQ(d["foreground"].integer(), w["handle"].integer());
  EXPECT_EQ(w["title"].string, "Sample");
  EXPECT_EQ(w["template"].integer(), sample::dialogId);
  EXPECT_EQ(w["owner"].integer(), 0);
  EXPECT_TRUE(w["visible"].boolean && w["enabled"].boolean);
  // The order counts: controls are compared position by position.
  const std::vector<std::pair<int, std::string>> controls = {
      {10, "edit"}, {11, "button"}, {12, "listbox"}, {13, "button"}, {14, "static"}, {15, "static"}};
  ASSERT_EQ(w["controls"].size(), controls.size());
  for (std::size_t i = 0; i < controls.size(); ++i) {
    EXPECT_EQ(w["controls"][i]["id"].integer(), controls[i].first);
    EXPECT_EQ(w["controls"][i]["class"].string, controls[i].second);
    EXPECT_EQ(w["controls"][i]["rect"].size(), 4u);
  }
  const Json& list = control(d, sample::colourList);
  ASSERT_EQ(list["items"].size(), 3u);
  EXPECT_EQ(list["items"][2].string, "blue");
  // Indexes start at 0, so the selected 2 is the third item, "blue".
  EXPECT_EQ(list["selected"].integer(), 2);
  EXPECT_EQ(w["colours"].size(), 3u);
  ASSERT_EQ(d["tray"].size(), 1u);
  EXPECT_EQ(d["tray"][0]["id"].integer(), 7);
  EXPECT_EQ(d["tray"][0]["callbackMessage"].integer(), sample::trayMessage);
  EXPECT_EQ(d["tray"][0]["window"].integer(), w["handle"].integer());
  const Json& bar = d["menuBar"];
  EXPECT_EQ(bar["owner"].integer(), w["handle"].integer());
  ASSERT_EQ(bar["buttons"].size(), 2u);
  EXPECT_EQ(bar["buttons"][0]["text"].string, "Menu");
  EXPECT_TRUE(bar["buttons"][0]["dropDown"].boolean);
  EXPECT_EQ(bar["buttons"][0]["items"][1]["id"].integer(), sample::askItem);
  EXPECT_EQ(bar["buttons"][1]["text"].string, "Quit");
  // Without a box it is still an empty array, so a reader of the dump need not handle a missing
  // value.
  EXPECT_TRUE(d["messageBoxes"].kind == Json::Kind::array);
}

TEST_F(ScriptTest, DumpCountsTheObjectsThatCanLeak) {
  const ScriptRun run = runSample("dump\nmenu 303\ndump\ntap 2\ndump\n");
  ASSERT_EQ(run.dumps.size(), 3u);
  const auto windows = [&](std::size_t i) { return run.dumps[i]["objects"]["windows"].integer(); };
  EXPECT_GT(windows(1), windows(0));  // the child dialog, its button and its bar
  // The child's windows are gone once it closes; a higher count here would mean a leak.
  EXPECT_EQ(windows(2), windows(0));
  EXPECT_EQ(run.dumps[2]["objects"]["deviceContexts"].integer(), 0);
  EXPECT_TRUE(run.dumps[2]["objects"].has("brushes") && run.dumps[2]["objects"].has("bitmaps"));
  EXPECT_GE(run.dumps[2]["objects"]["icons"].integer(), 1);  // the tray icon's
}

TEST(TypedText, Escapes) {
  const std::vector<std::pair<std::string, std::u16string>> cases = {
      {"plain", u"plain"}, {"a\\nb", u"a\nb"}, {"a\\\\nb", u"a\\nb"}, {"tab\\t", u"tab\\t"},
      {"end\\", u"end\\"}, {"Số máy", u"Số máy"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(platform::script::unescapeTypedText(in), out) << in;
}

}  // namespace
