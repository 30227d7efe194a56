// Registry values as another program may have stored them: of any type and size, the
// settings read them into their fixed fields without writing past one.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "FuzzFolder.h"
#include "device/winreg.h"
#include "platform/Device.h"
#include "settings/Settings.h"

namespace {

constexpr const char16_t* valueNames[] = {u"Version", u"Path", u"Caption", u"Autorun", u"HideDlg", u"SkinID", u"HotKey"};
constexpr DWORD types[] = {REG_SZ, REG_DWORD, REG_BINARY, REG_NONE};

// Boots the device and opens the key on the first call only; f stands before key because the boot
// needs its folder. The key stays open between inputs, so stored values would outlast one.
HKEY openKey() {
  static FuzzFolder f;
  static HKEY key = [] {
    platform::DeviceOptions options;
    options.root = f.path();
    if (!platform::bootDevice(options)) std::abort();
    HKEY k = nullptr;
    if (RegCreateKeyEx(HKEY_LOCAL_MACHINE, u"Software\\KestrelCallerBox", 0, nullptr, REG_OPTION_NON_VOLATILE,
                       KEY_ALL_ACCESS, nullptr, &k, nullptr) != ERROR_SUCCESS)
      std::abort();
    return k;
  }();
  return key;
}

// Taking the array by reference keeps its length in the type, so the loop stops at the field's end
// even when no zero is found.
bool terminatedWithin(const WCHAR (&field)[SettingsTextCapacity]) {
  for (WCHAR c : field) {
    if (c == 0) return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  HKEY key = openKey();
  FuzzInput in(data, size);
  for (const char16_t* name : valueNames) {
    unsigned kind = in.byte();
    // Each name is either deleted or set again, so no input relies on values from the one before.
    // A kind of 4 deletes; 6 gives 6 % 5 = 1 and stores with types[6 % 4], REG_BINARY.
    if (kind % 5 == 4) {
      RegDeleteValue(key, name);
      continue;
    }
    // One byte gives the length asked for, 0 to 255, so a text may have an odd byte count or lack
    // its ending zero.
    std::string_view bytes = in.take(in.byte());
    RegSetValueEx(key, name, 0, types[kind % 4], reinterpret_cast<const BYTE*>(bytes.data()),
                  static_cast<DWORD>(bytes.size()));
  }
  Settings record{};
  readSettings(record);
  if (!terminatedWithin(record.Path) || !terminatedWithin(record.Caption)) std::abort();
  return 0;
}
