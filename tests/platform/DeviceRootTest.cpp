// A device that cannot start on its root says which folder and why, in one line.

#include <gtest/gtest.h>

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "device/winreg.h"
#include "platform/Device.h"

namespace {

namespace fs = std::filesystem;

// Gives each test a scratch folder in which it builds unusable roots. No device is booted here;
// the tests do that themselves, in a child process or in their own.
class DeviceRoot : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "kcb-root-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    base = pattern;
  }
  void TearDown() override {
    std::error_code ec;
    // Gives back the write permission a test took from this folder, so that its contents could be
    // removed too. Where there is no such folder, the error code takes the failure instead of an
    // exception.
    fs::permissions(base / "locked", fs::perms(0755), ec);
    fs::remove_all(base, ec);
  }

  // Boots on root in a child process (as the user nobody when the tests run as root, whom no
  // permission stops); its stderr, and whether it booted.
  std::string bootElsewhere(const fs::path& root, bool& booted) {
    const fs::path err = base / "err";
    pid_t pid = ::fork();
    if (pid == 0) {
      // Opened before the user changes, because nobody may not create files in a base folder owned
      // by root.
      if (!std::freopen(err.c_str(), "w", stderr)) ::_exit(3);
      // The groups are dropped before the user, since after setuid the process no longer has the
      // right to change them.
      if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(3);
      platform::DeviceOptions options;
      options.root = root;
      bool ok = platform::bootDevice(options);
      if (ok) platform::shutdownDevice();
      // _exit flushes no streams and runs no exit handlers. That keeps the child from repeating
      // output the test runner had buffered, but the message has to be flushed by hand.
      std::fflush(stderr);
      ::_exit(ok ? 0 : 1);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A child that could not set itself up exits with 3 and also reads as not booted; the callers'
    // checks on the message tell it from a refusal.
    booted = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    std::ifstream in(err);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  fs::path base;
};

TEST_F(DeviceRoot, ARootThatCannotBeUsedIsNamedWithTheReason) {
  // mkdtemp makes the folder with mode 0700. Without this, nobody could not even enter it, and the
  // cases about the plain file would fail for want of permission instead.
  fs::permissions(base, fs::perms(0755));
  std::ofstream(base / "plain") << "x";
  fs::create_directory(base / "locked");
  fs::permissions(base / "locked", fs::perms(0555));
  // Each obstacle is tried as the root itself and as the parent of a root that does not exist yet.
  struct Case {
    fs::path root;
    std::string reason;
  } cases[] = {
      {base / "plain", "not a folder"},
      {base / "plain" / "device", "Not a directory"},
      {base / "locked", "Permission denied"},
      {base / "locked" / "device", "Permission denied"},
  };
  for (const Case& c : cases) {
    bool booted = true;
    std::string err = bootElsewhere(c.root, booted);
    EXPECT_FALSE(booted) << c.root;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_NE(err.find("device: cannot start on the device root " + c.root.string() + ": "), std::string::npos) << err;
    EXPECT_NE(err.find(c.reason), std::string::npos) << err;
  }
}

// A root too long for the stores' file names would start with an empty registry and lose
// every call: it is refused; the longest that fits keeps its settings.
TEST_F(DeviceRoot, ARootTooLongForItsStoresIsRefused) {
  // Adds folder names of at most 200 characters, short enough for a usual file system's limit on
  // one name. From a base of 20 characters to 488 the lengths go 221, 422, 488, with a last name
  // of 65.
  auto rootOfLength = [&](std::size_t length) {
    fs::path root = fs::absolute(base);
    while (root.string().size() + 1 < length) {
      std::size_t room = length - root.string().size() - 1;
      root /= std::string(std::min<std::size_t>(room, 200), 'd');
    }
    return root;
  };
  const fs::path tooLong = rootOfLength(488);
  // A separator needs a name after it, so the loop cannot add exactly one character and would stop
  // one short; hence this check.
  ASSERT_EQ(tooLong.string().size(), 488u);
  platform::DeviceOptions options;
  options.root = tooLong;
  testing::internal::CaptureStderr();
  EXPECT_FALSE(platform::bootDevice(options));
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "device: cannot start on the device root " + tooLong.string() +
                ": its path takes 488 bytes; the registry and the call log need one of at most 487\n");

  options.root = rootOfLength(487);
  // Two boots on the same root: the first finds nothing to read and stores 7, the second must read
  // that 7 back, which shows that the value outlived the shutdown.
  for (DWORD value : {0u, 7u}) {
    ASSERT_TRUE(platform::bootDevice(options));
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, u"Software\\Test", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    DWORD stored = 0, size = sizeof stored;
    if (value == 7u) {
      EXPECT_EQ(RegQueryValueEx(key, u"N", nullptr, nullptr, reinterpret_cast<BYTE*>(&stored), &size), ERROR_SUCCESS);
      EXPECT_EQ(stored, 7u);
    }
    DWORD seven = 7;
    EXPECT_EQ(RegSetValueEx(key, u"N", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&seven), sizeof seven), ERROR_SUCCESS);
    RegCloseKey(key);
    platform::shutdownDevice();
  }
}

}  // namespace
