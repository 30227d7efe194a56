// A second device process for the tests: it boots a device on a root and then holds a
// mutex or writes registry values, reporting each step on a line of its standard output.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "device/winbase.h"
#include "device/winreg.h"
#include "platform/Device.h"
#include "platform/Utf.h"

namespace {

void say(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

int holdMutex(const std::string& name, bool closeAfter) {
  const std::u16string wide = platform::toUtf16(name);
  HANDLE mutex = CreateMutex(nullptr, FALSE, wide.c_str());
  say(mutex == nullptr ? "null" : std::to_string(GetLastError()));
  if (closeAfter) {
    CloseHandle(mutex);
    say("closed");
  }
  for (;;) pause();
}

int writeValues(int count) {
  HKEY key = nullptr;
  if (RegCreateKeyEx(HKEY_LOCAL_MACHINE, u"Software\\Crash", 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                     nullptr, &key, nullptr) != ERROR_SUCCESS)
    return 1;
  for (int i = 0; i < count; ++i) {
    const std::u16string name = u"v" + platform::toUtf16(std::to_string(i));
    const DWORD value = static_cast<DWORD>(i);
    if (RegSetValueEx(key, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value) !=
        ERROR_SUCCESS)
      return 1;
    say(std::to_string(i));
  }
  for (;;) pause();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) return 2;
  platform::DeviceOptions options;
  options.root = argv[2];
  if (!platform::bootDevice(options)) return 3;
  const std::string job = argv[1];
  if (job == "mutex") return holdMutex(argv[3], false);
  if (job == "mutex-close") return holdMutex(argv[3], true);
  if (job == "registry") return writeValues(std::atoi(argv[3]));
  return 2;
}
