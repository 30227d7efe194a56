/*
 * Exercises the registry calls a device program makes and the hive file, registry.sqlite3, that
 * lies behind them. Tests change the registry through handles, then look at it from two other
 * sides: as rows read straight from the file with hiveRow, and as a restarted device sees it.
 * Those that replace, lock or protect the file shut the device down first and boot it afterwards,
 * since the hive's condition is judged at start-up. Injected write faults are shared state, which
 * TearDown clears.
 */
#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "KernelTestDevice.h"
#include "registry/Hive.h"
#include "RegistryTestHive.h"
#include "device/winreg.h"
#include "platform/Device.h"
#include "platform/DeviceObjects.h"
#include "platform/FileFaults.h"
#include "platform/Script.h"

namespace {

constexpr const char16_t* subkey = u"Software\\KestrelCallerBox";
// The same key as subkey, but with the root's name in front, as the hive rows spell it.
const std::string storedKey = "HKEY_LOCAL_MACHINE\\Software\\KestrelCallerBox";

class Registry : public KernelTestDevice {
 protected:
  void TearDown() override {
    // A test may stop early at an ASSERT with a fault still armed; it is cleared before the base
    // class tears down, so it cannot hit that work or the next test.
    platform::FileFaults::disarm();
    KernelTestDevice::TearDown();
  }

  // Returns null after a failed create, with the failure already recorded; ASSERT cannot be used
  // in a function that returns a value.
  HKEY create(const char16_t* path = subkey, DWORD* disposition = nullptr) {
    HKEY key = nullptr;
    EXPECT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, path, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                             &key, disposition),
              ERROR_SUCCESS);
    return key;
  }

  LONG open(const char16_t* path, HKEY& key) { return RegOpenKeyEx(HKEY_LOCAL_MACHINE, path, 0, KEY_ALL_ACCESS, &key); }

  static LONG setText(HKEY key, const char16_t* name, const std::u16string& text) {
    // The length is in bytes and includes the terminator: "ab" is stored as (2 + 1) * 2 = 6 bytes.
    return RegSetValueEx(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                         static_cast<DWORD>((text.size() + 1) * sizeof(char16_t)));
  }
  static LONG setNumber(HKEY key, const char16_t* name, DWORD value) {
    return RegSetValueEx(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
  }
  static DWORD number(HKEY key, const char16_t* name) {
    // A failed query records a failure and returns 0, so an expected value other than 0 cannot
    // pass by accident.
    DWORD value = 0, size = sizeof value;
    EXPECT_EQ(RegQueryValueEx(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size), ERROR_SUCCESS);
    return value;
  }

  std::filesystem::path hiveFile() const { return root / "registry.sqlite3"; }
};

TEST_F(Registry, KeysExistOnceCreatedAndCompareWithoutCase) {
  HKEY key = nullptr;
  EXPECT_EQ(open(subkey, key), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(key, nullptr);

  DWORD disposition = 0;
  HKEY created = create(subkey, &disposition);
  EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
  // The other spelling must open the existing key. It still takes a handle of its own, which is
  // why two are open below, and neither is closed before the restart.
  create(u"SOFTWARE\\kestrelcallerbox", &disposition);
  EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
  EXPECT_EQ(platform::openRegistryKeys(), 2);

  reboot();  // an empty key survives a restart, and so does the key above it
  EXPECT_EQ(platform::openRegistryKeys(), 0);
  // A handle from before the restart is refused, not taken for a new one.
  EXPECT_EQ(RegCloseKey(created), ERROR_INVALID_HANDLE);
  // Besides case, the paths vary a leading, a doubled and a trailing separator, which must not
  // matter. The last one is the parent, which was made along with the key.
  for (const char16_t* path : {u"Software\\KestrelCallerBox", u"software\\KESTRELCALLERBOX", u"\\Software\\\\KestrelCallerBox\\", u"Software"}) {
    SCOPED_TRACE(testing::PrintToString(std::u16string_view(path)));
    HKEY opened = nullptr;
    ASSERT_EQ(open(path, opened), ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(opened), ERROR_SUCCESS);
  }
  EXPECT_EQ(open(u"Software\\Other", key), ERROR_FILE_NOT_FOUND);

  // Values set through one spelling are rows of the key as it was created.
  HKEY upper = nullptr;
  ASSERT_EQ(open(u"SOFTWARE\\KESTRELCALLERBOX", upper), ERROR_SUCCESS);
  ASSERT_EQ(setNumber(upper, u"HotKey", 3), ERROR_SUCCESS);
  // hiveRow compares exactly, so this shows that the row has the spelling used at creation and not
  // the upper-case one it was set through.
  EXPECT_TRUE(hiveRow(hiveFile(), storedKey, "HotKey").has_value());
  EXPECT_EQ(number(upper, u"HOTKEY"), 3u);
  ASSERT_EQ(setNumber(upper, u"hotkey", 4), ERROR_SUCCESS);
  // Setting "hotkey" changed the existing "HotKey" row; a second row would leave two values for
  // one name.
  EXPECT_FALSE(hiveRow(hiveFile(), storedKey, "hotkey").has_value());
  EXPECT_EQ(number(upper, u"HotKey"), 4u);
  RegCloseKey(upper);
  EXPECT_EQ(platform::openRegistryKeys(), 0);
}

TEST_F(Registry, ValuesAreStoredAsTheirBytes) {
  HKEY key = create();
  const std::u16string path = u"Storage Card\\KestrelCallerBox\\DB";
  ASSERT_EQ(setText(key, u"Path", path), ERROR_SUCCESS);
  ASSERT_EQ(setNumber(key, u"Version", 0x01020304), ERROR_SUCCESS);

  auto text = hiveRow(hiveFile(), storedKey, "Path");
  ASSERT_TRUE(text.has_value());
  EXPECT_EQ(text->type, 1);
  // The path has 32 characters, so with its terminator it takes 33 * 2 = 66 bytes. The first and
  // last pairs checked below show the low byte first and a zero unit at the end.
  ASSERT_EQ(text->data.size(), (path.size() + 1) * 2);
  EXPECT_EQ(text->data[0], 'S');
  EXPECT_EQ(text->data[1], 0);
  EXPECT_EQ(text->data[text->data.size() - 2], 0);
  EXPECT_EQ(text->data[text->data.size() - 1], 0);
  auto numberRow = hiveRow(hiveFile(), storedKey, "Version");
  ASSERT_TRUE(numberRow.has_value());
  EXPECT_EQ(numberRow->type, 4);
  // A number is stored low byte first: 0x01020304 becomes 04 03 02 01.
  EXPECT_EQ(numberRow->data, (std::vector<std::uint8_t>{4, 3, 2, 1}));

  DWORD type = 0, size = 0;
  // With a null buffer the query succeeds and reports the size in bytes, so a program can ask
  // first and allocate afterwards.
  ASSERT_EQ(RegQueryValueEx(key, u"Path", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
  EXPECT_EQ(type, REG_SZ);
  EXPECT_EQ(size, (path.size() + 1) * 2);
  WCHAR buffer[50];
  size = sizeof buffer;
  ASSERT_EQ(RegQueryValueEx(key, u"Path", nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size), ERROR_SUCCESS);
  EXPECT_EQ(std::u16string(buffer), path);
  ASSERT_EQ(RegQueryValueEx(key, u"Version", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
  EXPECT_EQ(type, REG_DWORD);
  EXPECT_EQ(size, 4u);
  RegCloseKey(key);
}

TEST_F(Registry, QueriesThatCannotAnswerLeaveTheBufferAlone) {
  HKEY key = create();
  ASSERT_EQ(setText(key, u"Caption", u"Phone - Incoming..."), ERROR_SUCCESS);

  BYTE buffer[64];
  // The fill pattern occurs nowhere in the caption's bytes, so any write into the buffer would
  // show.
  std::memset(buffer, 0xAA, sizeof buffer);
  // The caption is 19 characters, 40 bytes with its terminator. One byte less must give
  // ERROR_MORE_DATA, the needed size and no partial copy.
  DWORD size = 39, type = 0;
  EXPECT_EQ(RegQueryValueEx(key, u"Caption", nullptr, &type, buffer, &size), ERROR_MORE_DATA);
  EXPECT_EQ(size, 40u);
  for (BYTE b : buffer) ASSERT_EQ(b, 0xAA);

  size = sizeof buffer;
  EXPECT_EQ(RegQueryValueEx(key, u"Missing", nullptr, &type, buffer, &size), ERROR_FILE_NOT_FOUND);
  for (BYTE b : buffer) ASSERT_EQ(b, 0xAA);

  // An exact fit succeeds, and the byte just past it must keep the pattern.
  size = 40;
  EXPECT_EQ(RegQueryValueEx(key, u"caption", nullptr, &type, buffer, &size), ERROR_SUCCESS);
  EXPECT_EQ(buffer[40], 0xAA);

  EXPECT_EQ(RegDeleteValue(key, u"CAPTION"), ERROR_SUCCESS);
  // Deleting through another spelling removed the value, so the second delete finds nothing.
  EXPECT_EQ(RegQueryValueEx(key, u"Caption", nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegDeleteValue(key, u"Caption"), ERROR_FILE_NOT_FOUND);
  RegCloseKey(key);

  EXPECT_EQ(RegQueryValueEx(key, u"Caption", nullptr, nullptr, nullptr, &size), ERROR_INVALID_HANDLE);
  EXPECT_EQ(setNumber(key, u"Caption", 1), ERROR_INVALID_HANDLE);
}

TEST_F(Registry, ValuesSurviveARestartAndAFailedSetChangesNothing) {
  HKEY key = create();
  ASSERT_EQ(setNumber(key, u"SkinID", 5), ERROR_SUCCESS);
  // Armed again before the create below, so that each of the two changes meets a fault of its own.
  platform::FileFaults::failAt(1);
  EXPECT_EQ(setNumber(key, u"SkinID", 6), ERROR_WRITE_FAULT);
  platform::FileFaults::failAt(1);
  HKEY other = nullptr;
  EXPECT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, u"Software\\Other", 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                           nullptr, &other, nullptr),
            ERROR_WRITE_FAULT);
  // A failed create must not hand out a handle.
  EXPECT_EQ(other, nullptr);
  // Disarmed before the restart, which has to read the file undisturbed. Reading after the restart
  // shows what was really stored: the old value 5, and no trace of the other key.
  platform::FileFaults::disarm();
  reboot();
  EXPECT_EQ(open(u"Software\\Other", other), ERROR_FILE_NOT_FOUND);
  ASSERT_EQ(open(subkey, key), ERROR_SUCCESS);
  EXPECT_EQ(number(key, u"SkinID"), 5u);
  RegCloseKey(key);
}

TEST_F(Registry, DumpShowsEveryValueWithItsBytes) {
  HKEY key = create();
  ASSERT_EQ(setText(key, u"Path", u"ab"), ERROR_SUCCESS);
  ASSERT_EQ(setNumber(key, u"HotKey", 5), ERROR_SUCCESS);
  const BYTE bytes[] = {1, 2};
  ASSERT_EQ(RegSetValueEx(key, u"Bin", 0, REG_BINARY, bytes, sizeof bytes), ERROR_SUCCESS);
  std::string dump, handles;
  platform::forEachDumpSection([&](const std::string& section, const std::string& json) {
    if (section == "registry") dump = json;
    if (section == "handles") handles = json;
  });
  // The values are set as Path, HotKey, Bin but dumped in order of name. The data is raw bytes in
  // hex, so 5 is 05000000 and "ab" is 6100 6200 0000; "number" and "text" are added for those
  // types alone. The parent key holds no values and does not appear.
  EXPECT_EQ(dump,
            "{\"HKEY_LOCAL_MACHINE\\\\Software\\\\KestrelCallerBox\":{"
            "\"Bin\":{\"type\":3,\"data\":\"0102\"},"
            "\"HotKey\":{\"type\":4,\"data\":\"05000000\",\"number\":5},"
            "\"Path\":{\"type\":1,\"data\":\"610062000000\",\"text\":\"ab\"}}}");
  // One registry key is counted because the dump is taken before the close.
  EXPECT_EQ(handles, "{\"find\":0,\"mutex\":0,\"registryKey\":1}");
  RegCloseKey(key);
}

TEST_F(Registry, KeysNamedOnlyByValueRowsExist) {
  // The device must be down before its file is removed and rebuilt, or it could still be using the
  // old one.
  platform::shutdownDevice();
  std::filesystem::remove(hiveFile());
  // This hive has value rows but no row for the key itself, so the key must be found from the rows
  // that name it, again without regard to case. The blob 01000000 is the number 1, low byte first.
  ASSERT_TRUE(hiveExecute(hiveFile(),
                          "CREATE TABLE registry(key TEXT, name TEXT, type INTEGER, data BLOB, PRIMARY KEY(key, name));"
                          "INSERT INTO registry VALUES('HKEY_LOCAL_MACHINE\\Software\\KestrelCallerBox', 'HideDlg', 4, "
                          "x'01000000');"));
  boot();
  HKEY key = nullptr;
  ASSERT_EQ(open(u"software\\kestrelcallerbox", key), ERROR_SUCCESS);
  EXPECT_EQ(number(key, u"HideDlg"), 1u);
  RegCloseKey(key);
}

TEST_F(Registry, DamagedHiveIsKeptAsideAndTheDeviceStartsEmpty) {
  struct Damage {
    const char* what;
    std::function<void(const std::filesystem::path&)> make;
  };
  const Damage damages[] = {
      {"bytes that are no database", [](const std::filesystem::path& file) {
         // Opening the stream truncates the file, so nothing of the real database remains.
         std::ofstream(file, std::ios::binary) << "this is no registry, only bytes that once were one";
       }},
      {"a database of another shape", [](const std::filesystem::path& file) {
         std::filesystem::remove(file);
         // This one opens as a database, but its table lacks the key, name, type and data columns.
         ASSERT_TRUE(hiveExecute(file, "CREATE TABLE registry(x INTEGER); INSERT INTO registry VALUES(1);"));
       }},
      {"a folder", [](const std::filesystem::path& file) {
         std::filesystem::remove(file);
         std::filesystem::create_directory(file);
       }},
  };
  for (const Damage& damage : damages) {
    SCOPED_TRACE(damage.what);
    HKEY key = create();
    ASSERT_EQ(setNumber(key, u"HotKey", 2), ERROR_SUCCESS);
    platform::shutdownDevice();
    // The kept copy of the round before is removed, because a name already in use would send this
    // round's copy to another one. remove_all is needed since the copy may be a folder.
    std::filesystem::remove_all(root / "registry.sqlite3.damaged");
    damage.make(hiveFile());
    // A folder has no file size; 0 skips the size check for it below.
    const auto damagedSize = std::filesystem::is_regular_file(hiveFile()) ? std::filesystem::file_size(hiveFile()) : 0;

    testing::internal::CaptureStderr();
    boot();
    const std::string report = testing::internal::GetCapturedStderr();
    EXPECT_NE(report.find("registry.sqlite3.damaged"), std::string::npos) << report;
    EXPECT_EQ(std::count(report.begin(), report.end(), '\n'), 1) << report;
    const std::filesystem::path kept = root / "registry.sqlite3.damaged";
    ASSERT_TRUE(std::filesystem::exists(kept));
    if (damagedSize > 0) {
      // The same size supports that the damaged file was moved aside and not rewritten.
      EXPECT_EQ(std::filesystem::file_size(kept), damagedSize);
    }
    EXPECT_EQ(open(subkey, key), ERROR_FILE_NOT_FOUND);

    // The replacement hive must work in full: the value has to survive another restart.
    key = create();
    ASSERT_EQ(setNumber(key, u"HotKey", 4), ERROR_SUCCESS);
    reboot();
    ASSERT_EQ(open(subkey, key), ERROR_SUCCESS);
    EXPECT_EQ(number(key, u"HotKey"), 4u);
    RegCloseKey(key);
  }
}

// A hive that this user may not read is not damaged: it is kept where it is, untouched, and
// the reason is said.
TEST_F(Registry, AHiveTheUserCannotReadIsKeptAndTheReasonSaid) {
  // Root is needed to switch to another user below, and root itself is not stopped by file
  // permissions.
  if (geteuid() != 0) GTEST_SKIP() << "a second user needs root";
  HKEY key = create();
  ASSERT_EQ(setNumber(key, u"HotKey", 2), ERROR_SUCCESS);
  RegCloseKey(key);
  platform::shutdownDevice();
  const auto size = std::filesystem::file_size(hiveFile());
  std::filesystem::permissions(hiveFile(), std::filesystem::perms(0600));
  // The folders are opened to other users so that the refusal comes from the hive file, not from
  // the path to it.
  for (const std::filesystem::path& folder : {base, root})
    std::filesystem::permissions(folder, std::filesystem::perms(0755));
  const std::filesystem::path said = base / "said";
  // The switch of user cannot be undone, so it happens in a child and the test itself stays root.
  pid_t child = fork();
  if (child == 0) {
    // Redirected while still root, because the other user may not create files in this folder.
    FILE* err = std::freopen(said.c_str(), "w", stderr);
    // The group goes first: after setuid the process no longer has the right to change it. Exit
    // code 126 keeps a failed preparation apart from a failed open.
    if (err == nullptr || setgid(65534) != 0 || setuid(65534) != 0) _exit(126);
    std::unique_ptr<platform::registry::Hive> hive = platform::registry::Hive::open(hiveFile());
    // _exit does not flush stdio, so the message is pushed out by hand. _exit itself keeps the
    // child from running the parent's test clean-up.
    std::fflush(stderr);
    _exit(hive ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  // Exit code 0 means that open() returned a hive although the file could not be read; the device
  // can run on with it.
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  std::ifstream in(said);
  const std::string report((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(report, "device: the registry " + hiveFile().string() +
                        " cannot be opened (Permission denied); it is kept as it is, and this run reads an empty "
                        "registry and cannot write it\n");
  EXPECT_FALSE(std::filesystem::exists(root / "registry.sqlite3.damaged"));
  EXPECT_EQ(std::filesystem::file_size(hiveFile()), size);
  // Back as root the value is still there, so the run without access did not harm the file.
  boot();
  ASSERT_EQ(open(subkey, key), ERROR_SUCCESS);
  EXPECT_EQ(number(key, u"HotKey"), 2u);
  RegCloseKey(key);
}

TEST_F(Registry, AKeptHiveIsNeverReplaced) {
  platform::shutdownDevice();
  writeHostFile("registry.sqlite3", "first");
  // The capture covers both boots, to keep their expected reports out of the test output; the text
  // is dropped.
  testing::internal::CaptureStderr();
  boot();
  platform::shutdownDevice();
  writeHostFile("registry.sqlite3", "second");
  boot();
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(readHostFile("registry.sqlite3.damaged"), "first");
  // The plain name was taken by the first copy, so the second gets a number and "first" is not
  // overwritten.
  EXPECT_EQ(readHostFile("registry.sqlite3.damaged-2"), "second");
}

// Another process holds the hive at start-up: the run reads an empty registry, and a change
// that would be lost with the run fails instead of reporting success.
TEST_F(Registry, AHiveLockedAtStartUpFailsEveryWrite) {
  HKEY key = create();
  ASSERT_EQ(setNumber(key, u"HotKey", 2), ERROR_SUCCESS);
  RegCloseKey(key);
  // The device has to let go of the file before another connection can take it exclusively.
  platform::shutdownDevice();

  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(hiveFile().c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  testing::internal::CaptureStderr();
  boot();
  const std::string report = testing::internal::GetCapturedStderr();
  EXPECT_NE(report.find("is locked by another process"), std::string::npos) << report;

  key = nullptr;
  // Any failure code will do here; what matters is that the create does not report success.
  EXPECT_NE(RegCreateKeyEx(HKEY_LOCAL_MACHINE, subkey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                           &key, nullptr),
            ERROR_SUCCESS);
  EXPECT_EQ(open(subkey, key), ERROR_FILE_NOT_FOUND);
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);

  // With the lock gone, a restart finds the old value, so the locked run neither moved the hive
  // aside nor changed it.
  reboot();
  ASSERT_EQ(open(subkey, key), ERROR_SUCCESS);
  EXPECT_EQ(number(key, u"HotKey"), 2u);
  RegCloseKey(key);
}

}  // namespace
