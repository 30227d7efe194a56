/*
 * Checks how the settings record travels between memory and the registry, and what the theme and
 * the start-up shortcut make of it. Most tests store a sample whose values all differ from the
 * defaults, run one settings call, and then compare both the record and the stored rows. The
 * record and the theme are shared by the whole process, so the fixture resets the one before each
 * test and releases the other after it. Write failures are injected by number, counting from the
 * moment they are armed.
 */
#include "settings/Settings.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "SettingsDevice.h"
#include "device/shortcuts.h"
#include "device/winbase.h"
#include "device/winreg.h"
#include "device/winuser.h"
#include "platform/DeviceObjects.h"
#include "platform/FileFaults.h"
#include "platform/Shortcut.h"
#include "settings/StartupShortcut.h"
#include "settings/Theme.h"

namespace {

const std::u16string defaultPath = u"Storage Card\\KestrelCallerBox\\DB";
const std::u16string defaultCaption = u"Phone - Incoming...";

// Compared as a whole map, so a surplus value fails a test just as a missing or different one
// does.
const std::map<std::string, StoredValue> defaultValues = {
    {"Version", {REG_DWORD, numberBytes(2)}},  {"Autorun", {REG_DWORD, numberBytes(0)}},
    {"Path", {REG_SZ, textBytes(defaultPath)}}, {"Caption", {REG_SZ, textBytes(defaultCaption)}},
    {"HideDlg", {REG_DWORD, numberBytes(1)}},  {"SkinID", {REG_DWORD, numberBytes(0)}},
    {"HotKey", {REG_DWORD, numberBytes(0)}},
};

// Every stored field differs from its default, which lets a test tell by the value alone where it
// came from.
Settings sample() {
  Settings s{};
  s.Version = 7;
  copySettingsText(s.Path, u"\\Cards\\DB");
  copySettingsText(s.Caption, u"Ringing");
  s.Autorun = 1;
  s.HideDlg = 0;
  s.SkinID = 4;
  s.HotKey = 3;
  return s;
}

class SettingsTest : public SettingsDevice {
 protected:
  void SetUp() override {
    SettingsDevice::SetUp();
    settings = Settings{};
  }
  void TearDown() override {
    // Released before the base class takes the device down.
    releaseTheme();
    SettingsDevice::TearDown();
  }
  // Every value of sample() but the one named skip.
  void storeSampleWithout(const std::string& skip) {
    const Settings s = sample();
    if (skip != "Version") storeNumber(u"Version", s.Version);
    if (skip != "Autorun") storeNumber(u"Autorun", s.Autorun);
    if (skip != "Path") storeText(u"Path", s.Path);
    if (skip != "Caption") storeText(u"Caption", s.Caption);
    if (skip != "HideDlg") storeNumber(u"HideDlg", s.HideDlg);
    if (skip != "SkinID") storeNumber(u"SkinID", static_cast<DWORD>(s.SkinID));
    if (skip != "HotKey") storeNumber(u"HotKey", static_cast<DWORD>(s.HotKey));
  }
  void storeText(LPCWSTR name, const std::u16string& text) {
    // The size handed on includes the terminator that textBytes adds.
    const auto bytes = textBytes(text);
    storeBytes(name, REG_SZ, bytes.data(), static_cast<DWORD>(bytes.size()));
  }
  // The target of the start-up shortcut, or nullopt when there is none.
  std::optional<std::u16string> shortcutTarget() const {
    WCHAR folder[MAX_PATH] = {};
    EXPECT_TRUE(SHGetSpecialFolderPath(nullptr, folder, CSIDL_STARTUP, FALSE));
    return platform::readShortcutTarget(std::u16string(folder) + u"\\kestrelcallerbox.lnk");
  }
};

void expectDefaults(const Settings& s) {
  EXPECT_EQ(s.Version, 2u);
  EXPECT_EQ(std::u16string(s.Path), defaultPath);
  EXPECT_EQ(std::u16string(s.Caption), defaultCaption);
  EXPECT_EQ(s.Autorun, 0u);
  EXPECT_EQ(s.HideDlg, 1u);
  EXPECT_EQ(s.SkinID, 0);
  EXPECT_EQ(s.HotKey, 0);
}

TEST_F(SettingsTest, FirstStartWritesExactlyTheSevenDefaults) {
  // With nothing stored the plain read reports failure; the load after it falls back to the
  // defaults and writes them.
  EXPECT_EQ(readSettings(settings), 0);
  EXPECT_EQ(loadSettingsAtStart(), 1);
  expectDefaults(settings);
  EXPECT_EQ(settings.dirty, 0u);
  EXPECT_EQ(storedValues(), defaultValues);
  EXPECT_EQ(platform::openRegistryKeys(), 0);
}

TEST_F(SettingsTest, UnwritableFirstStartKeepsTheDefaultsInMemory) {
  // The very first write fails, so nothing gets stored, yet the load still returns 1 and the
  // program can run on the defaults.
  platform::FileFaults::failAt(1);
  EXPECT_EQ(loadSettingsAtStart(), 1);
  platform::FileFaults::disarm();
  expectDefaults(settings);
  EXPECT_TRUE(storedValues().empty());
  EXPECT_EQ(platform::openRegistryKeys(), 0);
}

TEST_F(SettingsTest, OneMissingValueRewritesAllSeven) {
  // Six good values do not help: the read fails as a whole, and the defaults replace those six as
  // well.
  storeSampleWithout("HotKey");
  loadSettingsAtStart();
  expectDefaults(settings);
  EXPECT_EQ(storedValues(), defaultValues);
}

TEST_F(SettingsTest, FailedReadKeepsTheValuesReadBeforeIt) {
  storeSampleWithout("Path");
  Settings s{};
  // Version and Autorun are read before Path and have already reached the record when the read
  // gives up; Caption comes after it and must keep this text.
  copySettingsText(s.Caption, u"untouched");
  EXPECT_EQ(readSettings(s), 0);
  EXPECT_EQ(s.Version, 7u);
  EXPECT_EQ(s.Autorun, 1u);
  EXPECT_EQ(std::u16string(s.Caption), u"untouched");
  EXPECT_EQ(s.HideDlg, 0u);
  EXPECT_EQ(platform::openRegistryKeys(), 0);
}

TEST_F(SettingsTest, WrittenRecordReadsBackWhole) {
  const Settings written = sample();
  ASSERT_EQ(writeSettings(written), 1);
  Settings read{};
  ASSERT_EQ(readSettings(read), 1);
  EXPECT_EQ(read.Version, written.Version);
  EXPECT_EQ(std::u16string(read.Path), std::u16string(written.Path));
  EXPECT_EQ(std::u16string(read.Caption), std::u16string(written.Caption));
  EXPECT_EQ(read.Autorun, written.Autorun);
  EXPECT_EQ(read.HideDlg, written.HideDlg);
  EXPECT_EQ(read.SkinID, written.SkinID);
  EXPECT_EQ(read.HotKey, written.HotKey);
}

// Each write in turn fails: the values before it are written, the one failing and those
// after it keep what was stored, and the record in memory holds the defaults.
TEST_F(SettingsTest, FailingWriteStopsAtThatValue) {
  // The order in which the values are written, which the check below depends on.
  const char* order[] = {"Version", "Autorun", "Path", "Caption", "HideDlg", "SkinID", "HotKey"};
  storeSampleWithout("");
  const auto stored = storedValues();
  for (int failing = 1; failing <= 7; ++failing) {
    SCOPED_TRACE(order[failing - 1]);
    // The round before left defaults in the front values, so the sample is stored again, and
    // before the fault is armed so that these writes are not counted.
    storeSampleWithout("");
    platform::FileFaults::failAt(failing);
    Settings s{};
    EXPECT_EQ(writeDefaultSettings(s), 0);
    platform::FileFaults::disarm();
    // The record gets all its defaults even when only some of them reached the registry.
    expectDefaults(s);
    const auto now = storedValues();
    for (int i = 0; i < 7; ++i) {
      // With failing at 3, Version and Autorun (i = 0 and 1) hold defaults, and Path and
      // everything after it still hold the sample.
      const auto& expected = i < failing - 1 ? defaultValues.at(order[i]) : stored.at(order[i]);
      EXPECT_EQ(now.at(order[i]), expected) << order[i];
    }
    EXPECT_EQ(platform::openRegistryKeys(), 0);
  }
}

TEST_F(SettingsTest, IndexesOutsideTheirListsAreKeptAsStored) {
  const struct {
    INT skin;
    INT hotkey;
  } cases[] = {{7, 5}, {-1, -1}};
  for (const auto& c : cases) {
    storeSampleWithout("");
    // The cast stores -1 as 4294967295, which has to come back as -1.
    storeNumber(u"SkinID", static_cast<DWORD>(c.skin));
    storeNumber(u"HotKey", static_cast<DWORD>(c.hotkey));
    settings = Settings{};
    loadSettingsAtStart();
    EXPECT_EQ(settings.SkinID, c.skin);
    EXPECT_EQ(settings.HotKey, c.hotkey);
    // The record keeps the odd index, while the theme settles on the same colour and key for both
    // cases.
    EXPECT_EQ(theme.backgroundColor, RGB(140, 180, 225));
    EXPECT_EQ(theme.callHotkeyKey, static_cast<UINT>(VK_DOWN));
  }
}

TEST_F(SettingsTest, TextsAreBoundByTheirFields) {
  const std::u16string longest(49, u'p');
  Settings s = sample();
  copySettingsText(s.Path, longest.c_str());
  ASSERT_EQ(writeSettings(s), 1);
  // 49 units and a terminator, two bytes each.
  EXPECT_EQ(storedValues().at("Path").data.size(), 100u);
  Settings read{};
  ASSERT_EQ(readSettings(read), 1);
  EXPECT_EQ(std::u16string(read.Path), longest);

  // A field filled to the last unit without a terminator is stored cut to 49 units.
  for (WCHAR& unit : s.Caption) unit = u'c';
  ASSERT_EQ(writeSettings(s), 1);
  EXPECT_EQ(storedValues().at("Caption").data, textBytes(std::u16string(49, u'c')));
}

TEST_F(SettingsTest, StoredTextsThatDoNotFitAreRefused) {
  const std::u16string fifty(50, u'q');
  std::vector<std::uint8_t> unterminated = textBytes(fifty);
  // Drops the terminator, leaving 100 bytes: the size of a full field, but a text without an end.
  unterminated.resize(unterminated.size() - 2);
  // In turn 102 bytes, too long by one unit; 100 bytes without a terminator; and no bytes at all.
  const std::vector<std::uint8_t> cases[] = {textBytes(fifty), unterminated, {}};
  for (const auto& bytes : cases) {
    SCOPED_TRACE(bytes.size());
    storeSampleWithout("");
    storeBytes(u"Path", REG_SZ, bytes.data(), static_cast<DWORD>(bytes.size()));
    Settings s{};
    copySettingsText(s.Path, u"before");
    EXPECT_EQ(readSettings(s), 0);
    // A refused text must not reach the field even in part.
    EXPECT_EQ(std::u16string(s.Path), u"before");
  }
}

TEST_F(SettingsTest, DefaultsLeaveDirtyAndTheShortcutAlone) {
  storeSampleWithout("");
  settings = sample();
  settings.dirty = 1;
  // The shortcut exists although the defaults about to be written have Autorun at 0; writing them
  // must not remove it.
  updateStartupShortcut(1);
  ASSERT_TRUE(shortcutTarget());
  EXPECT_EQ(writeDefaultSettings(settings), 1);
  EXPECT_EQ(storedValues(), defaultValues);
  EXPECT_EQ(settings.dirty, 1u);
  EXPECT_TRUE(shortcutTarget());
}

TEST_F(SettingsTest, ShortcutPointsAtTheQuotedModuleAndIsRemoved) {
  // Removing a shortcut that is not there counts as success.
  EXPECT_EQ(updateStartupShortcut(0), 1);
  EXPECT_FALSE(shortcutTarget());
  EXPECT_EQ(updateStartupShortcut(1), 1);
  // The module path contains a space, so the target is stored in quotes.
  EXPECT_EQ(shortcutTarget(), u"\"" + std::u16string(testModulePath) + u"\"");
  EXPECT_EQ(updateStartupShortcut(0), 1);
  EXPECT_FALSE(shortcutTarget());
}

}  // namespace
