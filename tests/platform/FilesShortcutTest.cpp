/*
 * Runs the shell's special-folder and shortcut calls on a test device and checks what lands on the
 * host's disk. Shortcuts go in through SHCreateShortcut and are read back two ways: as raw host
 * bytes, which pins the stored form, and through platform::readShortcutTarget, which must also
 * refuse damaged files. Tests that write into StartUp ask for the folder with creation on first,
 * because making a shortcut does not make its folder.
 */
#include <filesystem>
#include <iterator>
#include <string>

#include "KernelTestDevice.h"
#include "device/shortcuts.h"
#include "device/winbase.h"
#include "platform/FileFaults.h"
#include "platform/Shortcut.h"

namespace {

using FilesShortcut = KernelTestDevice;

constexpr const char16_t* startupLink = u"\\Windows\\StartUp\\kestrelcallerbox.lnk";
constexpr const char16_t* quotedModule = u"\"\\Program Files\\KestrelCallerBox\\KestrelCallerBox.exe\"";

TEST_F(FilesShortcut, StartupFolderIsMadeOnlyWhenAsked) {
  // A booted device has its system folders; one the user removed is made again only on request.
  EXPECT_TRUE(std::filesystem::is_directory(root / "Windows" / "StartUp"));
  std::filesystem::remove_all(root / "Windows");
  WCHAR path[MAX_PATH];
  // With FALSE the call still succeeds and gives the path though the folder is gone; with TRUE it
  // also makes the missing parent Windows.
  ASSERT_TRUE(SHGetSpecialFolderPath(nullptr, path, CSIDL_STARTUP, FALSE));
  EXPECT_EQ(std::u16string(path), u"\\Windows\\StartUp");
  EXPECT_FALSE(std::filesystem::exists(root / "Windows"));
  ASSERT_TRUE(SHGetSpecialFolderPath(nullptr, path, CSIDL_STARTUP, TRUE));
  EXPECT_TRUE(std::filesystem::is_directory(root / "Windows" / "StartUp"));
  EXPECT_FALSE(SHGetSpecialFolderPath(nullptr, path, 0x7777, FALSE));
}

TEST_F(FilesShortcut, ShortcutFileHoldsCountHashAndTarget) {
  WCHAR folder[MAX_PATH];
  ASSERT_TRUE(SHGetSpecialFolderPath(nullptr, folder, CSIDL_STARTUP, TRUE));
  ASSERT_TRUE(SHCreateShortcut(startupLink, quotedModule));
  // The count before # is the target's length in UTF-16 units, both quotes included: 1 + 52 + 1 =
  // 54.
  EXPECT_EQ(readHostFile("Windows/StartUp/kestrelcallerbox.lnk"),
            "54#\"\\Program Files\\KestrelCallerBox\\KestrelCallerBox.exe\"");
  EXPECT_EQ(platform::readShortcutTarget(startupLink), std::u16string(quotedModule));

  // Made again over an existing one, with a target whose units are not its bytes.
  const std::u16string vietnamese = u"\"\\Thư mục\\Ứng dụng.exe\"";
  // These 23 UTF-16 units take 30 bytes in UTF-8, so a count of bytes would fail here.
  ASSERT_TRUE(SHCreateShortcut(startupLink, vietnamese.c_str()));
  EXPECT_EQ(readHostFile("Windows/StartUp/kestrelcallerbox.lnk"), "23#\"\\Thư mục\\Ứng dụng.exe\"");
  EXPECT_EQ(platform::readShortcutTarget(u"\\windows\\startup\\KESTRELCALLERBOX.LNK"), vietnamese);
  int entries = 0;
  for (const auto& entry : std::filesystem::directory_iterator(root / "Windows" / "StartUp")) {
    EXPECT_EQ(entry.path().filename(), "kestrelcallerbox.lnk");
    ++entries;
  }
  EXPECT_EQ(entries, 1);

  EXPECT_TRUE(DeleteFile(startupLink));
  EXPECT_FALSE(platform::readShortcutTarget(startupLink).has_value());
}

// Whichever step fails, the folder holds the old shortcut or the new one, and nothing else.
TEST_F(FilesShortcut, AFailedStepLeavesTheOldShortcutWhole) {
  WCHAR folder[MAX_PATH];
  ASSERT_TRUE(SHGetSpecialFolderPath(nullptr, folder, CSIDL_STARTUP, TRUE));
  ASSERT_TRUE(SHCreateShortcut(startupLink, u"\"\\Old.exe\""));
  const std::u16string newTarget = quotedModule;
  bool made = false;
  // Each round arms a fault one step later, until a round succeeds because its fault lies beyond
  // the last step. The bound of 9 rounds ends the loop if none does.
  for (int step = 1; !made && step < 10; ++step) {
    SCOPED_TRACE(step);
    platform::FileFaults::failAt(step);
    made = SHCreateShortcut(startupLink, newTarget.c_str());
    platform::FileFaults::disarm();
    EXPECT_EQ(platform::readShortcutTarget(startupLink), made ? newTarget : std::u16string(u"\"\\Old.exe\""));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(root / "Windows" / "StartUp"),
                            std::filesystem::directory_iterator()),
              1);
  }
  EXPECT_TRUE(made);
}

TEST_F(FilesShortcut, ShortcutsNeedAnExistingFolderAndATarget) {
  std::filesystem::remove_all(root / "Windows");
  EXPECT_FALSE(SHCreateShortcut(startupLink, quotedModule));
  EXPECT_FALSE(std::filesystem::exists(root / "Windows"));
  // The root folder exists, so only the empty target can be the reason for this refusal.
  EXPECT_FALSE(SHCreateShortcut(u"\\x.lnk", u""));
  EXPECT_FALSE(SHCreateShortcut(u"\\..\\x.lnk", quotedModule));
  EXPECT_FALSE(std::filesystem::exists(base / "x.lnk"));
}

TEST_F(FilesShortcut, MalformedShortcutsAreNotRead) {
  // In turn: nothing, no #, no count, 7 characters where 9 are promised, a zero count, 1 character
  // where 12345 are promised, and a count that is not all digits.
  for (const char* text : {"", "abc", "#\"x\"", "9#\"short\"", "0#", "12345#x", "3x#abc"}) {
    SCOPED_TRACE(text);
    writeHostFile("bad.lnk", text);
    EXPECT_FALSE(platform::readShortcutTarget(u"\\bad.lnk").has_value());
  }
  // Text after the counted characters is allowed but is not part of the target: 3 takes abc and
  // drops -x.
  writeHostFile("args.lnk", "3#abc -x");
  EXPECT_EQ(platform::readShortcutTarget(u"\\args.lnk"), std::u16string(u"abc"));
}

}  // namespace
