/*
 * Drives the options dialog and the folder picker it opens, and compares three places where a
 * setting can live: the controls, the settings in memory and the registry. SetUp stores known
 * values first, so that a test can tell which of these a button changed. OK, Cancel, Defaults and
 * the close message differ in what they store, whether they arm the Return hotkey and what they do
 * to the startup shortcut. The last fixture calls listFolders directly on a bare list box, without
 * the picker around it.
 */
#include "settings/OptionsDialog.h"

#include <optional>

#include "ProgramDialogs.h"
#include "device/shortcuts.h"
#include "device/winbase.h"
#include "platform/FileFaults.h"
#include "platform/Module.h"
#include "platform/Shortcut.h"
#include "resources/FolderPickerResources.h"
#include "resources/OptionsResources.h"
#include "resources/ResourceIds.h"
#include "settings/FolderPicker.h"
#include "settings/StartupShortcut.h"

namespace {

using namespace dialogtest;
using namespace OptionsControl;

constexpr char16_t modulePath[] = u"\\Program Files\\KestrelCallerBox\\KestrelCallerBox.exe";

class OptionsDialogTest : public ProgramDialogs {
 protected:
  // Memory and registry start out equal, with values that differ from those of the Defaults
  // button, so a change to either one shows.
  void SetUp() override {
    ProgramDialogs::SetUp();
    platform::setModuleFileName(modulePath);
    settings.Version = 2;
    copySettingsText(settings.Path, u"\\Storage Card\\DB");
    copySettingsText(settings.Caption, u"Ringing");
    settings.HideDlg = 1;
    settings.Autorun = 0;
    settings.SkinID = 3;
    settings.HotKey = 2;
    ASSERT_EQ(writeSettings(settings), 1);
  }
  INT_PTR open(std::vector<Step> steps) { return run(LayoutTemplate::options, optionsDialogProc, std::move(steps)); }

  // The shortcut lives in the device's startup folder, which is asked for here and not written
  // out.
  static std::u16string shortcutPath() {
    WCHAR folder[MAX_PATH] = {};
    EXPECT_TRUE(SHGetSpecialFolderPath(nullptr, folder, CSIDL_STARTUP, FALSE));
    return std::u16string(folder) + u"\\kestrelcallerbox.lnk";
  }
  // Empty when there is no shortcut, which is how the tests see that it was removed.
  static std::optional<std::u16string> shortcutTarget() { return platform::readShortcutTarget(shortcutPath()); }
  // Reads the registry afresh into a zeroed struct, so what is still only in memory cannot pass
  // for stored.
  static Settings stored() {
    Settings s{};
    EXPECT_EQ(readSettings(s), 1);
    return s;
  }
};

TEST_F(OptionsDialogTest, OpensWithEverySetting) {
  platform::WindowView w;
  open({look(w), tap(cancelButton)});
  EXPECT_EQ(items(w, hotkeyCombo), (std::vector<std::string>{"CENTER", "LEFT", "RIGHT", "UP", "DOWN"}));
  EXPECT_EQ(items(w, colourCombo),
            (std::vector<std::string>{"DEFAULT", "BLACK", "WHITE", "PINK", "SKY", "BROWN", "RED"}));
  // The stored numbers are used as list positions: HotKey 2 selects RIGHT and SkinID 3 selects
  // PINK.
  EXPECT_EQ(control(w, hotkeyCombo).selected, 2);
  EXPECT_EQ(control(w, colourCombo).selected, 3);
  EXPECT_EQ(text(w, pathEdit), "\\Storage Card\\DB");
  EXPECT_EQ(text(w, captionEdit), "Ringing");
  EXPECT_TRUE(control(w, hideCheck).checked);
  EXPECT_FALSE(control(w, autorunCheck).checked);
}

TEST_F(OptionsDialogTest, OkTakesEveryControlAndStoresIt) {
  // 60 units are more than the path takes: the first 49 are kept and the rest is dropped without a
  // box.
  const std::u16string longPath(60, u'p');
  open({tap(hideCheck), tap(autorunCheck), select(hotkeyCombo, 4), select(colourCombo, 1), type(pathEdit, longPath),
        type(captionEdit, u"Cuộc gọi đến"), tap(okButton)});
  // In memory and, as Exit would write them, in the registry at once.
  for (const Settings& s : {settings, stored()}) {
    EXPECT_EQ(s.HideDlg, 0u);
    EXPECT_EQ(s.Autorun, 1u);
    EXPECT_EQ(s.HotKey, 4);
    EXPECT_EQ(s.SkinID, 1);
    EXPECT_EQ(std::u16string(s.Path), longPath.substr(0, 49));
    EXPECT_EQ(std::u16string(s.Caption), u"Cuộc gọi đến");
  }
  // dirty is set even though the registry already holds the same values.
  EXPECT_EQ(settings.dirty, 1u);
  EXPECT_EQ(theme.backgroundColor, RGB(0, 0, 0));  // the theme at once
  // Row 4 of the hotkey list is DOWN, and the theme must hold its key code without a restart.
  EXPECT_EQ(theme.callHotkeyKey, static_cast<UINT>(VK_DOWN));
  EXPECT_TRUE(returnHotkeyArmed());
  // The quotes are part of the target; the module path has a space in it.
  EXPECT_EQ(shortcutTarget(), u"\"" + std::u16string(modulePath) + u"\"");
}

// Settings the registry cannot take (a full card) are not lost without a word.
TEST_F(OptionsDialogTest, OkSaysWhenTheSettingsCannotBeStored) {
  // Armed after SetUp has stored the old settings, so the fault hits the save made by OK. It is
  // disarmed before stored() reads the registry.
  platform::FileFaults::failAt(1);
  open({type(captionEdit, u"Cuộc gọi đến"), tap(okButton), answer()});
  platform::FileFaults::disarm();
  EXPECT_EQ(boxTexts(), std::vector<std::string>{"Không lưu được cài đặt, kiểm tra lại bộ nhớ"});
  EXPECT_EQ(std::u16string(settings.Caption), u"Cuộc gọi đến");  // for this run
  EXPECT_EQ(std::u16string(stored().Caption), u"Ringing");
}

TEST_F(OptionsDialogTest, EveryOkMakesOrRemovesTheShortcutByTheCheckBox) {
  open({tap(autorunCheck), tap(okButton)});
  ASSERT_TRUE(shortcutTarget());
  // Deleting the file behind the program's back shows that OK makes the shortcut from the state of
  // the box, not from a change of it: the next run taps OK alone.
  ASSERT_NE(DeleteFile(shortcutPath().c_str()), FALSE);
  open({tap(okButton)});  // still on: made again
  EXPECT_TRUE(shortcutTarget());
  open({tap(autorunCheck), tap(okButton)});
  EXPECT_FALSE(shortcutTarget());
}

TEST_F(OptionsDialogTest, HotkeyOutsideTheListOpensWithoutSelectionAndOkStoresMinusOne) {
  // The list has rows 0 to 4, so 7 selects nothing. OK then reads the empty selection back as -1,
  // and the theme takes the down key for it.
  settings.HotKey = 7;
  platform::WindowView w;
  open({look(w), tap(okButton)});
  EXPECT_EQ(control(w, hotkeyCombo).selected, -1);
  EXPECT_EQ(settings.HotKey, -1);
  EXPECT_EQ(theme.callHotkeyKey, static_cast<UINT>(VK_DOWN));
}

TEST_F(OptionsDialogTest, CancelAndCloseChangeNothingOnlyCancelArmsTheHotkey) {
  struct Case {
    const char* how;
    Step step;
    bool armed;
  } cases[] = {{"Cancel", tap(cancelButton), true}, {"close message", closeFront(), false}};
  for (Case& c : cases) {
    // The Cancel case leaves the hotkey armed; without this the close case would find it armed
    // from before.
    disarmReturnHotkey();
    // Every case changes three controls first, so a dialog that copied them on its way out would
    // be noticed.
    open({tap(hideCheck), select(colourCombo, 6), type(pathEdit, u"\\Other"), c.step});
    EXPECT_EQ(settings.HideDlg, 1u) << c.how;
    EXPECT_EQ(settings.SkinID, 3) << c.how;
    EXPECT_EQ(std::u16string(settings.Path), u"\\Storage Card\\DB") << c.how;
    EXPECT_EQ(settings.dirty, 0u) << c.how;
    EXPECT_EQ(returnHotkeyArmed(), c.armed) << c.how;
  }
}

TEST_F(OptionsDialogTest, DefaultsWriteTheRegistryAtOnceAndLeaveHotkeyShortcutAndDirty) {
  // Shortcut and Autorun are on beforehand. Defaults then turns Autorun off in the registry while
  // the shortcut stays, which could not be seen if none existed.
  updateStartupShortcut(1);
  settings.Autorun = 1;
  // The run ends with the button's own id as its result, and the tapped check box has no say in
  // what is stored.
  EXPECT_EQ(open({tap(hideCheck), tap(defaultsButton)}), defaultsButton);
  const Settings registry = stored();
  EXPECT_EQ(std::u16string(registry.Path), u"Storage Card\\KestrelCallerBox\\DB");
  EXPECT_EQ(registry.Autorun, 0u);
  EXPECT_EQ(registry.SkinID, 0);
  EXPECT_EQ(registry.HotKey, 0);
  EXPECT_EQ(settings.SkinID, 0);
  EXPECT_EQ(theme.backgroundColor, RGB(140, 180, 225));
  // This and the next check are where Defaults parts from OK, which sets dirty and arms the
  // hotkey.
  EXPECT_EQ(settings.dirty, 0u);
  EXPECT_FALSE(returnHotkeyArmed());
  EXPECT_TRUE(shortcutTarget());
}

class FolderPickerTest : public OptionsDialogTest {
 protected:
  void SetUp() override {
    OptionsDialogTest::SetUp();
    // Deep lies on the fourth level below the root, one more than the picker lists. The names with
    // a leading dot count as hidden, and Inner must vanish along with its parent.
    for (const char* folder : {"Card/DB/Old/Deep", "Card/.cache/Inner", "Card/DB/.hidden"})
      std::filesystem::create_directories(root_ / folder);
  }
  // Keeps the lines under \Card\, because the root has other folders too, such as the data folder
  // \DB.
  static std::vector<std::string> cardLines(const platform::WindowView& picker) {
    std::vector<std::string> out;
    for (const std::string& line : items(picker, FolderPickerControl::folderList))
      if (line.rfind("\\Card\\", 0) == 0) out.push_back(line);
    return out;
  }
};

TEST_F(FolderPickerTest, ListsThreeLevelsWithoutHiddenFoldersAndOkTakesTheChosenLine) {
  platform::WindowView picker, chosen, options;
  open({tap(browseButton), look(picker),
        [&picker] {
          // The row is looked up while the picker is up, since its position depends on which other
          // folders the root holds.
          const auto all = items(picker, FolderPickerControl::folderList);
          const auto at = std::find(all.begin(), all.end(), "\\Card\\DB\\Old\\");
          ASSERT_NE(at, all.end());
          EXPECT_EQ(platform::input::select(FolderPickerControl::folderList, static_cast<int>(at - all.begin())), "");
        },
        look(chosen), tap(FolderPickerControl::okButton), look(options), tap(okButton)});
  EXPECT_EQ(cardLines(picker), (std::vector<std::string>{"\\Card\\", "\\Card\\DB\\", "\\Card\\DB\\Old\\"}));
  EXPECT_EQ(text(chosen, FolderPickerControl::chosenEdit), "\\Card\\DB\\Old\\");
  EXPECT_EQ(text(options, pathEdit), "\\Card\\DB\\Old\\");
  EXPECT_EQ(std::u16string(settings.Path), u"\\Card\\DB\\Old\\");
}

TEST_F(FolderPickerTest, OkWithoutAChoiceEmptiesThePathCancelKeepsItCut) {
  const std::u16string longPath(60, u'q');
  platform::WindowView afterOk, afterCancel;
  open({tap(browseButton), tap(FolderPickerControl::okButton), look(afterOk), type(pathEdit, longPath),
        tap(browseButton), tap(FolderPickerControl::cancelButton), look(afterCancel), tap(cancelButton)});
  // Nothing was chosen, so the picker hands back an empty path, and OK puts that over the old one.
  EXPECT_EQ(text(afterOk, pathEdit), "");
  // Opening the picker already cuts the typed path from 60 to 49 units; Cancel brings back the cut
  // text.
  EXPECT_EQ(text(afterCancel, pathEdit), platform::toUtf8(longPath.substr(0, 49)));
}

// Gives listFolders a sorted list box in a small dialog, so that its lines and its return value
// can be checked for a folder of the test's choosing.
class ListFoldersTest : public ProgramDialogs {
 protected:
  // Lists folder into a sorted list box; the lines and the count.
  std::pair<std::vector<std::string>, int> list(LPCWSTR folder) {
    platform::DialogTemplateBuilder b = coretest::smallDialog();
    b.control(platform::ControlClass::listBox, 10, WS_CHILD | WS_VISIBLE | LBS_SORT, 0, 0, 100, 100);
    const auto bytes = b.build();
    const HWND dialog = CreateDialogIndirectParam(module_, reinterpret_cast<LPCDLGTEMPLATE>(bytes.data()), nullptr,
                                                  standInProc, 0);
    const int count = listFolders(folder, GetDlgItem(dialog, 10), 0);
    // The view is taken before DestroyWindow, as the list box and its lines go with the dialog.
    auto view = platform::model::window(dialog);
    std::vector<std::string> lines = items(*view, 10);
    DestroyWindow(dialog);
    return {lines, count};
  }
};

TEST_F(ListFoldersTest, HiddenAndDeepFoldersAndLinesLongerThanAPathAreLeftOut) {
  // \T\ and a name of 45 units make a line of 49, which the data path holds whole; 46 do not.
  const std::string fits(45, 'f'), tooLong(46, 'n');
  // Counted from \T\, A, B and C are the three levels listed and D is the fourth. X and Y sit
  // below hidden folders, and Z below a folder whose own line is already too long.
  for (const std::string& folder : std::vector<std::string>{"T/A/B/C/D", "T/A/.h/X", "T/.top/Y", "T/" + fits,
                                                            "T/" + tooLong + "/Z"})
    std::filesystem::create_directories(root_ / folder);
  std::ofstream(root_ / "T" / "A" / "file.txt") << "not a folder";
  const auto [lines, count] = list(u"\\T\\");
  EXPECT_EQ(lines, (std::vector<std::string>{"\\T\\A\\", "\\T\\A\\B\\", "\\T\\A\\B\\C\\", "\\T\\" + fits + "\\"}));
  // The count covers the lines added, not the folders met on the way.
  EXPECT_EQ(count, 4);
}

}  // namespace
