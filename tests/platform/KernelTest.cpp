/*
 * Checks named mutexes, the module file name, the first-start hook and the guarding of the .run
 * folder. Several tests reboot the fixture's device, or shut it down, alter its root and boot
 * again. Mutex names are scoped to the root, so helper processes on the same root share them with
 * this one; each prints the last error of its CreateMutex as a number, 0 for a new name and 183
 * for one that exists.
 */
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "KernelTestDevice.h"
#include "device/winbase.h"
#include "platform/Device.h"
#include "platform/DeviceObjects.h"
#include "platform/FirstStart.h"
#include "platform/Module.h"

namespace {

// The same name in two encodings: UTF-16 for calls in this process, UTF-8 for the helper's command
// line. They must stay equal, or the sharing test compares different mutexes.
constexpr const char16_t* instanceName = u"Global\\{2194ABA1-BFFA-4e6b-8C26-D191BB16F9E6}";
const std::string instanceNameUtf8 = "Global\\{2194ABA1-BFFA-4e6b-8C26-D191BB16F9E6}";

class Kernel : public KernelTestDevice {
 protected:
  // A hook left set would hold references to a finished test's locals, and a module name left set
  // would spoil the test that expects none.
  void TearDown() override {
    platform::clearFirstStartHook();
    platform::setModuleFileName(u"");
    KernelTestDevice::TearDown();
  }

  // The last error that CreateMutex left, closing the handle it gave unless keep is set.
  static DWORD createError(const char16_t* name, HANDLE* keep = nullptr) {
    HANDLE mutex = CreateMutex(nullptr, FALSE, name);
    // Read before CloseHandle can change it: CreateMutex gives a handle for a taken name too, and
    // only the last error tells new from existing.
    const DWORD error = GetLastError();
    EXPECT_NE(mutex, nullptr);
    if (keep != nullptr)
      *keep = mutex;
    else
      CloseHandle(mutex);
    return error;
  }
};

TEST_F(Kernel, NamedMutexExistsWhileAHandleIsOpen) {
  HANDLE first = nullptr;
  EXPECT_EQ(createError(instanceName, &first), ERROR_SUCCESS);
  HANDLE second = nullptr;
  EXPECT_EQ(createError(instanceName, &second), ERROR_ALREADY_EXISTS);
  EXPECT_EQ(createError(u"Another"), ERROR_SUCCESS);
  EXPECT_EQ(platform::openMutexHandles(), 2);
  EXPECT_TRUE(CloseHandle(first));
  // The second handle keeps the name alive although the one that created it is closed.
  EXPECT_EQ(createError(instanceName), ERROR_ALREADY_EXISTS);
  EXPECT_TRUE(CloseHandle(second));
  EXPECT_FALSE(CloseHandle(second));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  EXPECT_EQ(createError(instanceName), ERROR_SUCCESS);
  EXPECT_EQ(createError(nullptr), ERROR_SUCCESS);
  EXPECT_EQ(platform::openMutexHandles(), 0);

  HANDLE leaked = CreateMutex(nullptr, FALSE, instanceName);
  ASSERT_NE(leaked, nullptr);
  reboot();
  EXPECT_EQ(platform::openMutexHandles(), 0);
  EXPECT_EQ(createError(instanceName), ERROR_SUCCESS);
}

TEST_F(Kernel, OnlyTheOwnerReleases) {
  HANDLE owned = CreateMutex(nullptr, TRUE, u"owned");
  HANDLE shared = CreateMutex(nullptr, FALSE, u"owned");
  // The mutex was taken once, at creation, so two releases in a row cannot both succeed; after
  // them nothing is left for owned to release.
  EXPECT_FALSE(ReleaseMutex(shared) && ReleaseMutex(shared));
  EXPECT_FALSE(ReleaseMutex(owned));
  EXPECT_EQ(GetLastError(), ERROR_NOT_OWNER);
  CloseHandle(owned);
  CloseHandle(shared);

  HANDLE plain = CreateMutex(nullptr, FALSE, u"plain");
  EXPECT_FALSE(ReleaseMutex(plain));
  EXPECT_EQ(GetLastError(), ERROR_NOT_OWNER);
  CloseHandle(plain);
  EXPECT_FALSE(ReleaseMutex(plain));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST_F(Kernel, MutexIsSharedByTheProcessesOfOneRoot) {
  {
    HelperProcess other = startHelper({"mutex", root.string(), instanceNameUtf8});
    ASSERT_EQ(other.readLine(), "0");
    EXPECT_EQ(createError(instanceName), ERROR_ALREADY_EXISTS);
    other.kill();  // a holder that dies leaves no lock behind
  }
  HANDLE mine = nullptr;
  EXPECT_EQ(createError(instanceName, &mine), ERROR_SUCCESS);
  // Something else of this process opening and closing the lock files does not drop the hold.
  for (const auto& entry : std::filesystem::directory_iterator(root / ".run")) std::ifstream{entry.path()}.get();
  {
    HelperProcess other = startHelper({"mutex", root.string(), instanceNameUtf8});
    EXPECT_EQ(other.readLine(), "183");
  }
  {
    HelperProcess elsewhere = startHelper({"mutex", (base / "other").string(), instanceNameUtf8});
    EXPECT_EQ(elsewhere.readLine(), "0");
  }
  CloseHandle(mine);
  {
    // This helper closes its handle but keeps running, so the name is freed by the close and not
    // by the end of the process.
    HelperProcess other = startHelper({"mutex-close", root.string(), instanceNameUtf8});
    ASSERT_EQ(other.readLine(), "0");
    ASSERT_EQ(other.readLine(), "closed");
    EXPECT_EQ(createError(instanceName), ERROR_SUCCESS);
  }
}

TEST_F(Kernel, ModuleFileNameIsCopiedWithinTheBuffer) {
  WCHAR buffer[12];
  EXPECT_EQ(GetModuleFileName(nullptr, buffer, 12), 0u);
  EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);

  const std::u16string path = u"\\Program Files\\KestrelCallerBox\\KestrelCallerBox.exe";
  platform::setModuleFileName(path);
  WCHAR full[MAX_PATH];
  EXPECT_EQ(GetModuleFileName(nullptr, full, MAX_PATH), path.size());
  EXPECT_EQ(std::u16string(full), path);

  std::fill(std::begin(buffer), std::end(buffer), u'#');
  // A size of 10 holds 9 characters, the last one the space after Program, plus the terminator,
  // yet the return value is 10. The # marks show that slots 10 and 11 stay untouched.
  EXPECT_EQ(GetModuleFileName(nullptr, buffer, 10), 10u);
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  EXPECT_EQ(std::u16string(buffer), path.substr(0, 9));
  EXPECT_EQ(buffer[10], u'#');
  EXPECT_EQ(buffer[11], u'#');
}

TEST_F(Kernel, FirstStartHookRunsOnceForANewRoot) {
  platform::shutdownDevice();
  std::filesystem::remove_all(root);
  int runs = 0;
  // Has to be set before boot, which runs it when the .run folder exists and device file calls
  // already work.
  platform::setFirstStartHook([&] {
    ++runs;
    EXPECT_TRUE(std::filesystem::is_directory(root / ".run"));
    CreateDirectory(u"\\Storage Card", nullptr);
  });
  boot();
  EXPECT_EQ(runs, 1);
  EXPECT_TRUE(std::filesystem::is_directory(root / "Storage Card"));
  reboot();
  EXPECT_EQ(runs, 1);

  platform::shutdownDevice();
  std::filesystem::remove_all(root);
  std::filesystem::create_directory(root);  // an empty folder is a new device too
  boot();
  EXPECT_EQ(runs, 2);
}

// A run-time folder made earlier by another user would let that user hold the program's
// names (its single instance among them): it is refused with the reason. One open to others
// is closed.
TEST_F(Kernel, ARunFolderOfAnotherUserIsRefused) {
  platform::shutdownDevice();
  std::filesystem::permissions(root / ".run", std::filesystem::perms(0777));
  boot();
  EXPECT_EQ(std::filesystem::status(root / ".run").permissions(), std::filesystem::perms(0700));
  if (geteuid() != 0) GTEST_SKIP() << "a folder of another user needs root to make";
  platform::shutdownDevice();
  ASSERT_EQ(chown((root / ".run").c_str(), 65534, 65534), 0);
  testing::internal::CaptureStderr();
  platform::DeviceOptions options;
  options.root = root;
  EXPECT_FALSE(platform::bootDevice(options));
  // The skip above leaves only runs with effective user 0, which is why the message names user 0
  // as this device's.
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "device: the run-time folder " + (root / ".run").string() +
                " cannot be used: it belongs to user 65534, not to this device's user 0; remove it\n");
  // The refused boot left no device running, so the folder is removed and the device booted again
  // before TearDown.
  std::filesystem::remove_all(root / ".run");
  boot();
}

}  // namespace
