#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "ProgramProcess.h"

namespace programtest {
namespace {

const Json& windowFrom(const Json& dump, long long templateId) { return dump["windows"].find("template", templateId); }

TEST_F(ProgramProcess, SecondaryDialogsRunWithTheReturnHotkeyDisarmed) {
  struct Case {
    const char* open;
    long long templateId;
    const char* close;
    bool armedAfter;  // only some dialogs arm the Return hotkey again as they close
  };
  const Case cases[] = {
      {"menu 103", 105, "close", false},   {"menu 103", 105, "ok", false},
      {"menu 32778", 144, "close", false}, {"menu 32778", 144, "tap 2", false},
      {"menu 32782", 150, "close", false}, {"menu 32782", 150, "tap 2", false},
      {"menu 32780", 148, "ok", true},     {"menu 32780", 148, "tap 2", true},     {"menu 32780", 148, "close", false},
      {"menu 32775", 136, "tap 2", true},  {"menu 32775", 136, "tap 1", true},
      {"menu 32775", 136, "tap 1020", false}, {"menu 32775", 136, "close", false},
      {"tap 1055", 146, "tap 2", true},     {"tap 1055", 146, "close", false},
  };
  for (const Case& c : cases) {
    std::filesystem::remove_all(device);
    const ProgramRun r =
        run(std::string("tray 5000\n") + c.open + "\ndump\n" + c.close + "\ndump\ntap 1\ntray 5000\ndump\n");
    ASSERT_EQ(r.dumps.size(), 3u) << c.open << r.err;
    const Json& open = windowFrom(r.dumps[0], c.templateId);
    ASSERT_FALSE(open.isNull()) << c.open;
    EXPECT_EQ(open["owner"].integer(), mainWindowOf(r.dumps[0])["handle"].integer()) << c.open;
    EXPECT_TRUE(hotkeyOf(r.dumps[0], 1).isNull()) << c.open;
    EXPECT_TRUE(windowFrom(r.dumps[1], c.templateId).isNull()) << c.open;
    EXPECT_EQ(hotkeyOf(r.dumps[1], 1).isNull(), !c.armedAfter) << c.open;
    // Back from the tray, Return is armed again whatever the dialog did.
    EXPECT_FALSE(hotkeyOf(r.dumps[2], 1).isNull()) << c.open;
  }
}

// A second start or a tap on the tray icon brings the main window forward, its dialog with it.
TEST_F(ProgramProcess, ShowingTheWindowWhileADialogIsOpenKeepsTheDialogInFront) {
  const std::pair<const char*, long long> dialogs[] = {{"menu 103", 105}, {"tap 1055", 146}};
  for (const char* show : {"start-second", "tray 5000"}) {
    for (const auto& [open, templateId] : dialogs) {
      std::filesystem::remove_all(device);
      const ProgramRun r = run(std::string("tray 5000\n") + open + "\n" + show + "\ndump\nclose\ndump\n");
      ASSERT_EQ(r.dumps.size(), 2u) << open << r.err;
      EXPECT_TRUE(r.err.find("script:") == std::string::npos) << show << " " << open << r.err;
      const Json& dialog = windowFrom(r.dumps[0], templateId);
      ASSERT_FALSE(dialog.isNull()) << open;
      EXPECT_TRUE(mainWindowOf(r.dumps[0])["visible"].boolean) << open;
      EXPECT_EQ(r.dumps[0]["foreground"].integer(), dialog["handle"].integer()) << open;
      // Input still reaches the dialog.
      EXPECT_TRUE(windowFrom(r.dumps[1], templateId).isNull()) << open << r.err;
      EXPECT_EQ(r.dumps[1]["foreground"].integer(), mainWindowOf(r.dumps[1])["handle"].integer()) << open;
      // The main window's one menu bar, made when the tray showed it.
      std::size_t bars = 0;
      for (const Json& w : r.dumps[1]["windows"].array) bars += w["class"].string == "menubar" ? 1 : 0;
      EXPECT_EQ(bars, 1u) << show << " " << open;
    }
  }
}

}  // namespace
}  // namespace programtest
