/*
 * Kills a helper process in the middle of a run of registry writes and checks that the values it
 * had reported, v0, v1 and so on, are there after a restart. The test reads the helper's progress
 * line by line, kills it once 40 is reported, reboots the device and reads the values back.
 */
#include <string>

#include "KernelTestDevice.h"
#include "device/winreg.h"
#include "platform/Utf.h"

namespace {

using RegistryCrash = KernelTestDevice;

// A writer killed between its sets loses none that it finished.
TEST_F(RegistryCrash, EveryCompletedSetSurvivesAKilledWriter) {
  HelperProcess writer = startHelper({"registry", root.string(), "100000"});
  ASSERT_GT(writer.pid, 0);
  int completed = -1;
  // The next line is read before the limit is tested, so one report after 40 is read and dropped.
  // An empty line means the helper's output ended early, which the check below turns into a
  // failure.
  for (std::string line = writer.readLine(); !line.empty() && completed < 40; line = writer.readLine())
    completed = std::stoi(line);
  writer.kill();
  ASSERT_GE(completed, 40);

  reboot();
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, u"Software\\Crash", 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
  for (int i = 0; i <= completed; ++i) {
    const std::u16string name = u"v" + platform::toUtf16(std::to_string(i));
    // The size is both input and output, so it is set afresh for each query.
    DWORD value = 0, size = sizeof value;
    ASSERT_EQ(RegQueryValueEx(key, name.c_str(), nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size), ERROR_SUCCESS)
        << i;
    EXPECT_EQ(value, static_cast<DWORD>(i));
  }
  // A set may have finished after its last report; none may be torn.
  for (int i = completed + 1;; ++i) {
    const std::u16string name = u"v" + platform::toUtf16(std::to_string(i));
    DWORD value = 0, size = sizeof value;
    if (RegQueryValueEx(key, name.c_str(), nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size) != ERROR_SUCCESS)
      break;
    EXPECT_EQ(size, sizeof value);
    EXPECT_EQ(value, static_cast<DWORD>(i));
  }
  RegCloseKey(key);
}

}  // namespace
