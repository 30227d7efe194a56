/*
 * Runs the kestrelcallerbox binary as a separate process under short scripts and checks what it
 * reports: exit code, standard error, and JSON dumps of its windows, tray, registry and phone.
 * Each "dump" line of a script adds one element to the run's dumps, so the tests index them in
 * script order. Runs within a test share one device root, and what one run stored is there for the
 * next unless the test removes the root in between. A script that simply ends makes the program
 * exit with 1; exit code 0 belongs to a start that found another one running.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "ProgramProcess.h"

namespace programtest {
namespace {

// Part of the message on standard error by which the tests tell whether a start laid the sample:
// found once on a new root, not at all later.
constexpr const char* sampleLaid = "the sample directory is laid";

// Counts overlapping matches, since the search resumes one place after the last hit: "aa" in "aaa"
// gives 2.
std::size_t occurrences(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

TEST_F(ProgramProcess, FirstStartSettlesHiddenBehindTheTrayWithTheSampleDirectory) {
  const ProgramRun r = run("dump\n");
  EXPECT_EQ(r.exitCode, 1);
  ASSERT_EQ(r.dumps.size(), 1u) << r.err;
  const Json& d = r.dumps[0];
  const Json& main = mainWindowOf(d);
  // The lookup gives a missing value when there is no such window, so stop here instead of
  // comparing fields of nothing.
  ASSERT_FALSE(main.isNull());
  EXPECT_EQ(main["title"].string, "KestrelCallerBox 2.0.");
  EXPECT_EQ(main["owner"].integer(), 0);
  EXPECT_FALSE(main["visible"].boolean);
  EXPECT_TRUE(main["okButton"].boolean);
  ASSERT_EQ(d["tray"].size(), 1u);
  // The icon has to name the main window, and carry the id that the "tray 5000" script lines use,
  // for a tap to show that window.
  EXPECT_EQ(d["tray"][0]["window"].integer(), main["handle"].integer());
  EXPECT_EQ(d["tray"][0]["id"].integer(), 5000);
  EXPECT_EQ(d["tray"][0]["callbackMessage"].integer(), 3025);
  EXPECT_EQ(d["tray"][0]["tip"].string, "");
  EXPECT_NE(d["tray"][0]["icon"].integer(), 0);
  EXPECT_TRUE(hotkeyOf(d, 1).isNull());
  EXPECT_TRUE(d["menuBar"].isNull());
  EXPECT_EQ(d["line"]["openLines"].integer(), 1);
  EXPECT_EQ(registryValue(d, "Path")["text"].string, "Storage Card\\KestrelCallerBox\\DB");
  // Started without --plan, the program stores its seven settings and no NumberPlan beside them.
  EXPECT_EQ(d["registry"]["HKEY_LOCAL_MACHINE\\Software\\KestrelCallerBox"].size(), 7u);

  EXPECT_EQ(occurrences(r.err, sampleLaid), 1u) << r.err;
  EXPECT_NE(r.err.find(dataFolder().string()), std::string::npos) << r.err;
  for (const char* file : {"A04.idx", "A04.vns", "A08.idx", "UserData.dat"})
    EXPECT_TRUE(std::filesystem::is_regular_file(dataFolder() / file)) << file;
}

TEST_F(ProgramProcess, LaterStartsLeaveTheDataFolderAsItIs) {
  ASSERT_EQ(run("").exitCode, 1);
  // One sample file removed and one foreign file added: the second start must neither put the
  // first back nor clear the second away.
  std::filesystem::remove(dataFolder() / "A04.idx");
  std::ofstream(dataFolder() / "mine.txt") << "kept";
  const ProgramRun again = run("");
  EXPECT_EQ(again.exitCode, 1);
  EXPECT_EQ(occurrences(again.err, sampleLaid), 0u) << again.err;
  EXPECT_FALSE(std::filesystem::exists(dataFolder() / "A04.idx"));
  EXPECT_TRUE(std::filesystem::exists(dataFolder() / "mine.txt"));
}

TEST_F(ProgramProcess, ARootThatIsNotNewGetsNoSample) {
  // One folder made before the first start is enough for the root not to count as new.
  std::filesystem::create_directories(device / "My Documents");
  const ProgramRun r = run("");
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(occurrences(r.err, sampleLaid), 0u) << r.err;
  EXPECT_FALSE(std::filesystem::exists(dataFolder()));
}

TEST_F(ProgramProcess, TrayTapShowsWithAFreshMenuBarAndHideHidesAgain) {
  // Dumps in order: 0 hidden after the start, 1 shown by the tray, 2 hidden by button 1, 3 shown
  // again, 4 hidden by "ok".
  const ProgramRun r = run("dump\ntray 5000\ndump\ntap 1\ndump\ntray 5000\ndump\nok\ndump\n");
  ASSERT_EQ(r.dumps.size(), 5u) << r.err;
  const Json& hidden = r.dumps[0];
  const Json& shown = r.dumps[1];
  const long long main = mainWindowOf(shown)["handle"].integer();
  EXPECT_TRUE(mainWindowOf(shown)["visible"].boolean);
  EXPECT_EQ(shown["foreground"].integer(), main);
  const Json& hotkey = hotkeyOf(shown, 1);
  ASSERT_FALSE(hotkey.isNull());
  EXPECT_EQ(hotkey["modifiers"].integer(), 0x1000);
  EXPECT_EQ(hotkey["key"].integer(), 13);

  const Json& bar = shown["menuBar"];
  ASSERT_FALSE(bar.isNull());
  EXPECT_EQ(bar["owner"].integer(), main);
  ASSERT_EQ(bar["buttons"].size(), 2u);
  EXPECT_EQ(bar["buttons"][0]["command"].integer(), 104);
  EXPECT_EQ(bar["buttons"][0]["text"].string, "Main");
  EXPECT_TRUE(bar["buttons"][0]["dropDown"].boolean);
  EXPECT_EQ(bar["buttons"][1]["command"].integer(), 103);
  EXPECT_EQ(bar["buttons"][1]["text"].string, "About");
  EXPECT_FALSE(bar["buttons"][1]["dropDown"].boolean);
  const std::pair<long long, const char*> items[] = {
      {32780, "Danh mục mã vùng"}, {32782, "Thêm/ Xóa thuê bao riêng"}, {32778, "Tìm kiếm mở rộng"}, {32775, "Tùy chọn"}};
  // Checked before the loop, which indexes exactly four items.
  ASSERT_EQ(bar["buttons"][0]["items"].size(), 4u);
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(bar["buttons"][0]["items"][i]["id"].integer(), items[i].first);
    EXPECT_EQ(bar["buttons"][0]["items"][i]["text"].string, items[i].second);
  }
  // Showing made the menu bar, hiding destroyed it again.
  EXPECT_EQ(shown["objects"]["windows"].integer(), hidden["objects"]["windows"].integer() + 1);

  for (const Json* again : {&r.dumps[2], &r.dumps[4]}) {
    EXPECT_FALSE(mainWindowOf(*again)["visible"].boolean);
    EXPECT_TRUE(hotkeyOf(*again, 1).isNull());
    // Back to the count of the hidden start, so hiding leaves no menu bar window behind, whether
    // by button or by "ok".
    EXPECT_EQ((*again)["objects"]["windows"].integer(), hidden["objects"]["windows"].integer());
  }
  ASSERT_FALSE(r.dumps[3]["menuBar"].isNull());
  // A different handle shows that the bar was made anew and not merely hidden and shown.
  EXPECT_NE(r.dumps[3]["menuBar"]["handle"].integer(), bar["handle"].integer());
  EXPECT_FALSE(hotkeyOf(r.dumps[3], 1).isNull());
}

TEST_F(ProgramProcess, SecondStartShowsTheRunningWindowAndEndsWithZero) {
  struct Case {
    const char* name;
    const char* before;
    bool shownBefore;  // a second start does not arm the Return hotkey itself
  };
  const Case cases[] = {{"hidden", "", false}, {"shown", "tray 5000\n", true}};
  for (const Case& c : cases) {
    // Each case has to begin with a first start, untouched by the case before it.
    std::filesystem::remove_all(device);
    const ProgramRun r = run(std::string(c.before) + "dump\nstart-second\ndump\n");
    ASSERT_EQ(r.dumps.size(), 2u) << c.name << r.err;
    // The running program's own output reports how the second start ended.
    EXPECT_NE(std::find(r.out.begin(), r.out.end(), "start-second: exit 0"), r.out.end()) << c.name;
    const Json& d = r.dumps[1];
    const Json& main = mainWindowOf(d);
    EXPECT_EQ(main["handle"].integer(), mainWindowOf(r.dumps[0])["handle"].integer()) << c.name;
    EXPECT_TRUE(main["visible"].boolean) << c.name;
    EXPECT_EQ(d["foreground"].integer(), main["handle"].integer()) << c.name;
    EXPECT_FALSE(d["menuBar"].isNull()) << c.name;
    // From hidden, the second start shows the window but leaves the hotkey unarmed; when the tray
    // had shown it before, the hotkey stays armed.
    EXPECT_EQ(hotkeyOf(d, 1).isNull(), !c.shownBefore) << c.name;
    // One main window, one menu bar, however often the window is shown.
    std::size_t mains = 0;
    for (const Json& w : d["windows"].array) mains += w["title"].string == "KestrelCallerBox 2.0." ? 1 : 0;
    EXPECT_EQ(mains, 1u) << c.name;
    // From hidden, the count rises by one for the new menu bar; when already shown, the bar exists
    // and the count must not move.
    const long long expected = r.dumps[0]["objects"]["windows"].integer() + (c.shownBefore ? 0 : 1);
    EXPECT_EQ(d["objects"]["windows"].integer(), expected) << c.name;
  }
}

// A second start given a script says that the running one was brought forward instead.
TEST_F(ProgramProcess, ASecondStartWithAScriptSaysItWasNotRun) {
  // The first program reads its script from a pipe, so it stays alive for as long as the test
  // holds the writing end open, while run() starts the second one beside it.
  int toFirst[2];
  int fromFirst[2];
  ASSERT_EQ(::pipe(toFirst), 0);
  ASSERT_EQ(::pipe(fromFirst), 0);
  const pid_t first = ::fork();
  // The child closes its copy of the writing end, or it would never see the end of its own input.
  // If the program cannot be started, _exit leaves at once with 127, without running the rest of
  // the test in the child.
  if (first == 0) {
    ::dup2(toFirst[0], STDIN_FILENO);
    ::dup2(fromFirst[1], STDOUT_FILENO);
    ::close(toFirst[1]);
    ::close(fromFirst[0]);
    ::execl(KCB_PROGRAM, "kestrelcallerbox", "--device", device.c_str(), "--script", "-", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(toFirst[0]);
  ::close(fromFirst[1]);
  // The first is up once it answers a dump.
  ASSERT_EQ(::write(toFirst[1], "dump\n", 5), 5);
  FILE* firstOut = ::fdopen(fromFirst[0], "r");
  char line[1 << 16];
  ASSERT_NE(std::fgets(line, sizeof line, firstOut), nullptr);

  const ProgramRun second = run("tap 2\n");
  EXPECT_EQ(second.exitCode, 0);
  EXPECT_TRUE(second.dumps.empty());
  // Compared whole, so nothing else may appear on standard error; the path is that of the script
  // file run() wrote.
  EXPECT_EQ(second.err, "kestrelcallerbox: the program already runs on this device: it was brought forward, and the script " +
                            (dir / "script").string() + " was not run\n");

  ::close(toFirst[1]);
  std::fclose(firstOut);
  int raw = 0;
  ::waitpid(first, &raw, 0);
  // The exit code can only be read from a normal exit, hence WIFEXITED first. 1 is the usual end
  // of a script, and 127 would mean the program never started.
  EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 1);
}

TEST_F(ProgramProcess, ExitAndCloseRequestEndWithOne) {
  // The exit button, a close request and the bare end of the script all give the same exit code.
  for (const char* ending : {"tray 5000\ntap 2\n", "tray 5000\nclose\n", ""}) {
    const ProgramRun r = run(ending);
    EXPECT_EQ(r.exitCode, 1) << ending << r.err;
  }
}

TEST_F(ProgramProcess, CallPutsAZeroInFrontAndTakesElevenUnits) {
  struct Case {
    const char* typed;
    const char* dialled;  // null: refused with the invalid-number box
  };
  // The typed text is cut to eleven units first and the missing 0 added after that:
  // "43825123456789" becomes "43825123456" and then "043825123456", twelve in all, while
  // "043825123456789" already has its 0 and stays at eleven. Five typed units are enough for a
  // call, four are refused.
  const Case cases[] = {
      {"0438251234", "0438251234"}, {"438251234", "0438251234"},   {"043825123456789", "04382512345"},
      {"43825123456789", "043825123456"}, {"12345", "012345"}, {"1234", nullptr}, {"", nullptr},
  };
  for (const Case& c : cases) {
    // For the empty case no type line is sent at all, so the field is left as the start made it.
    const std::string typing = *c.typed ? std::string("type 1012 ") + c.typed + "\n" : "";
    // The first dump sees the box still open, the second what came of answering it.
    const ProgramRun r = run("tray 5000\n" + typing + "tap 1016\ndump\nanswer OK\ndump\n");
    ASSERT_EQ(r.dumps.size(), 2u) << c.typed << r.err;
    const Json& boxes = r.dumps[0]["messageBoxes"];
    ASSERT_EQ(boxes.size(), 1u) << c.typed;
    const Json& dialled = r.dumps[1]["phone"]["dialled"];
    // A refusal shows its own box in place of the question, and OK then only closes it, so nothing
    // is dialled.
    if (!c.dialled) {
      EXPECT_EQ(boxes[0]["text"].string, "Số máy không hợp lệ") << c.typed;
      EXPECT_EQ(boxes[0]["caption"].string, "KestrelCallerBox 2.0");
      EXPECT_EQ(boxes[0]["owner"].integer(), mainWindowOf(r.dumps[1])["handle"].integer());
      EXPECT_EQ(dialled.size(), 0u) << c.typed;
      continue;
    }
    EXPECT_EQ(boxes[0]["text"].string, std::string("Gọi ") + c.dialled + "?") << c.typed;
    ASSERT_EQ(dialled.size(), 1u) << c.typed;
    EXPECT_EQ(dialled[0].string, c.dialled);
  }
}

TEST_F(ProgramProcess, TheMainWindowTakesItsLandscapeTemplateWhenTheScreenTurns) {
  const ProgramRun r = run("tray 5000\ntype 1012 0438\ndump\nrotate\ndump\nrotate\ndump\n");
  ASSERT_EQ(r.dumps.size(), 3u) << r.err;
  auto rect = [](const Json& d, long long id) { return mainWindowOf(d)["controls"].find("id", id)["rect"]; };
  // Edit 1012 is 63 dialog units wide upright and 122 turned; "Ẩn" moves below "Tìm kiếm ".
  EXPECT_GT(rect(r.dumps[1], 1012)[2].integer(), rect(r.dumps[0], 1012)[2].integer() * 3 / 2);
  // The factor of one and a half leaves room for rounding to pixels: 122 over 63 is about 1.9.
  EXPECT_GT(rect(r.dumps[1], 1)[1].integer(), rect(r.dumps[0], 1)[1].integer() * 3 / 2);
  // What was typed has to survive the change of template.
  EXPECT_EQ(mainWindowOf(r.dumps[1])["controls"].find("id", 1012)["text"].string, "0438");
  for (long long id : {1012, 1, 2}) EXPECT_EQ(rect(r.dumps[2], id)[2].integer(), rect(r.dumps[0], id)[2].integer()) << id;
}

// Turned while hidden in the tray, the window comes out as a start on that screen lays it: above
// its menu bar, its controls from the template of the screen.
TEST_F(ProgramProcess, TheScreenTurnedWhileTheWindowIsHidden) {
  // Each row's turns end on the screen named beside it: one turn gives 320x240, while two turns,
  // with a hide between them, come back to 240x320.
  const struct {
    const char* turns;
    const char* screen;
  } cases[] = {
      {"rotate\n", "320x240"},
      {"tray 5000\nrotate\ntap 1\nrotate\n", "240x320"},
  };
  for (const auto& c : cases) {
    // A start made directly on that screen supplies the expected layout, so no coordinates are
    // written down here.
    const ProgramRun fresh = run("tray 5000\ndump\n", std::string("--screen ") + c.screen);
    const ProgramRun turned = run(std::string(c.turns) + "tray 5000\ndump\n");
    ASSERT_EQ(fresh.dumps.size(), 1u) << fresh.err;
    ASSERT_EQ(turned.dumps.size(), 1u) << turned.err;
    const Json& want = mainWindowOf(fresh.dumps[0]);
    const Json& got = mainWindowOf(turned.dumps[0]);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(got["rect"][k].integer(), want["rect"][k].integer()) << c.turns << k;
    for (long long id : {1012, 1013, 1014, 1, 2}) {
      for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(got["controls"].find("id", id)["rect"][k].integer(), want["controls"].find("id", id)["rect"][k].integer())
            << c.turns << id;
      }
    }
  }
}

// The start-up's retry box comes back each time it is closed; the script's end still ends it.
TEST_F(ProgramProcess, TheEndOfAScriptEndsAStartThatRetriesTheLineForever) {
  const ProgramRun r = run("line reinit forever\n");
  EXPECT_EQ(r.exitCode, 1) << r.err;
  EXPECT_EQ(r.err.find("does not end"), std::string::npos) << r.err;
}

// What make run plays when its input is no terminal, on a new device; played again on the
// same device it finds the sample as it was laid (its private subscriber is gone again).
TEST_F(ProgramProcess, TheDemoWalksThroughToItsExit) {
  // The temporary stream lives until the end of this declaration, long enough for its buffer to
  // fill the string.
  const std::string demo(std::istreambuf_iterator<char>(std::ifstream(KCB_DEMO_SCRIPT).rdbuf()), {});
  for (int round = 0; round < 2; ++round) {
    const ProgramRun r = run(demo, "--view console");
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_EQ(r.err.find("script:"), std::string::npos) << r.err;
    std::string out;
    // Joined into one text, so that each expected fragment is searched for in the whole output.
    for (const std::string& line : r.out) out += line + "\n";
    for (const char* shown : {"[1014] edit \"Tên thuê bao: Nguyễn Văn An", "[1001] edit \"Thông tin thuê bao 0838225678\"",
                              "0838225678. gọi đến lúc", "\"Cập nhật thành công\"", "Tên thuê bao: Chị Mai", "> tap 2"})
      EXPECT_NE(out.find(shown), std::string::npos) << "round " << round << ": " << shown;
    // This box would turn up in the second round if the first had left its private subscriber
    // behind.
    EXPECT_EQ(out.find("Số máy đã có"), std::string::npos) << "round " << round;
  }
}

}  // namespace
}  // namespace programtest
