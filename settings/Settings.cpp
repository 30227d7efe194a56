/*
 * Moves the settings record between memory and the registry and supplies the defaults.
 * loadSettingsAtStart reads the record, replaces it with the defaults if that fails, and then
 * applies the theme, which takes its hotkey and colours from the same global record. Reading and
 * writing go value by value and stop at the first failure, so either can leave a mixture of old
 * and new values. The dirty flag is neither stored nor read here.
 */
#include "settings/Settings.h"

#include <cstring>

#include "device/winreg.h"
#include "settings/Theme.h"

Settings settings{};

namespace {

constexpr LPCWSTR valueVersion = u"Version";
constexpr LPCWSTR valuePath = u"Path";
constexpr LPCWSTR valueCaption = u"Caption";
constexpr LPCWSTR valueAutorun = u"Autorun";
constexpr LPCWSTR valueHideDlg = u"HideDlg";
constexpr LPCWSTR valueSkinID = u"SkinID";
constexpr LPCWSTR valueHotKey = u"HotKey";

constexpr DWORD defaultVersion = 2;
constexpr LPCWSTR defaultPath = u"Storage Card\\KestrelCallerBox\\DB";
constexpr LPCWSTR defaultCaption = u"Phone - Incoming...";
constexpr DWORD defaultAutorun = 0;
constexpr DWORD defaultHideDlg = 1;
constexpr INT defaultSkinID = 0;
constexpr INT defaultHotKey = 0;

// A registry key that is closed on every path out of its scope.
class OpenKey {
 public:
  OpenKey() = default;
  // A copy would close the same key twice.
  OpenKey(const OpenKey&) = delete;
  OpenKey& operator=(const OpenKey&) = delete;
  ~OpenKey() {
    if (key_) RegCloseKey(key_);
  }
  bool open() { return RegOpenKeyEx(HKEY_LOCAL_MACHINE, SettingsKey, 0, KEY_ALL_ACCESS, &key_) == ERROR_SUCCESS; }
  // Makes sure that the key exists but keeps no handle; the caller opens it afterwards, so key_ is
  // set in one place.
  bool create() {
    HKEY created = nullptr;
    DWORD disposition = 0;
    if (RegCreateKeyEx(HKEY_LOCAL_MACHINE, SettingsKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                       nullptr, &created, &disposition) != ERROR_SUCCESS)
      return false;
    RegCloseKey(created);
    return true;
  }
  HKEY get() const { return key_; }

 private:
  HKEY key_ = nullptr;
};

// Units before the terminator, never more than capacity - 1.
int boundedLength(const WCHAR* text, int capacity) {
  int n = 0;
  while (n < capacity - 1 && text[n] != 0) ++n;
  return n;
}

// The value goes through a local buffer, so a failed query leaves field as it was.
bool queryNumber(HKEY key, LPCWSTR name, DWORD& field) {
  BYTE data[sizeof(DWORD)] = {};
  DWORD size = sizeof data;
  if (RegQueryValueEx(key, name, nullptr, nullptr, data, &size) != ERROR_SUCCESS) return false;
  std::memcpy(&field, data, sizeof field);
  return true;
}

// Negative numbers survive the trip through DWORD: -1 is stored as 0xFFFFFFFF and cast back to -1
// here.
bool queryNumber(HKEY key, LPCWSTR name, INT& field) {
  DWORD value = 0;
  if (!queryNumber(key, name, value)) return false;
  field = static_cast<INT>(value);
  return true;
}

// The stored string must fit the field with its terminator; one that does not is a failed
// read and leaves the field as it was.
bool queryText(HKEY key, LPCWSTR name, WCHAR (&field)[SettingsTextCapacity]) {
  WCHAR data[SettingsTextCapacity] = {};
  DWORD size = sizeof data;
  if (RegQueryValueEx(key, name, nullptr, nullptr, reinterpret_cast<LPBYTE>(data), &size) != ERROR_SUCCESS)
    return false;
  // The size comes back in bytes, so 40 bytes are 20 units. The search for the terminator stays
  // within what was really stored.
  const DWORD units = size / sizeof(WCHAR) < SettingsTextCapacity ? size / sizeof(WCHAR) : SettingsTextCapacity;
  DWORD end = 0;
  while (end < units && data[end] != 0) ++end;
  // No terminator among the stored units: 50 units of plain text fill data completely but are
  // refused, as the field would be left unterminated.
  if (end == units) return false;
  std::memcpy(field, data, sizeof field);
  return true;
}

bool setNumber(HKEY key, LPCWSTR name, DWORD value) {
  return RegSetValueEx(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value) == ERROR_SUCCESS;
}

// Stores the text up to its terminator, not the whole field: the default caption has 19 units, so
// (19 + 1) * 2 = 40 bytes are written. The zeroed data supplies the terminator.
bool setText(HKEY key, LPCWSTR name, const WCHAR (&field)[SettingsTextCapacity]) {
  WCHAR data[SettingsTextCapacity] = {};
  const int length = boundedLength(field, SettingsTextCapacity);
  std::memcpy(data, field, length * sizeof(WCHAR));
  const DWORD size = static_cast<DWORD>((length + 1) * sizeof(WCHAR));
  return RegSetValueEx(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(data), size) == ERROR_SUCCESS;
}

}  // namespace

// A null text empties the field, and one of 60 units is cut to 49. memmove allows text to lie
// inside the field itself.
void copySettingsText(WCHAR (&field)[SettingsTextCapacity], const WCHAR* text) {
  const int length = text ? boundedLength(text, SettingsTextCapacity) : 0;
  if (length > 0) std::memmove(field, text, length * sizeof(WCHAR));
  field[length] = 0;
}

// One missing value makes the whole read fail, even if the others are there. Values read before it
// are already in record, so a caller that gets 0 must refill the record, as loadSettingsAtStart
// does.
int readSettings(Settings& record) {
  OpenKey key;
  if (!key.open()) return 0;
  const HKEY k = key.get();
  if (!queryNumber(k, valueVersion, record.Version)) return 0;
  if (!queryNumber(k, valueAutorun, record.Autorun)) return 0;
  if (!queryText(k, valuePath, record.Path)) return 0;
  if (!queryText(k, valueCaption, record.Caption)) return 0;
  if (!queryNumber(k, valueHideDlg, record.HideDlg)) return 0;
  if (!queryNumber(k, valueSkinID, record.SkinID)) return 0;
  if (!queryNumber(k, valueHotKey, record.HotKey)) return 0;
  return 1;
}

int writeSettings(const Settings& record) {
  OpenKey key;
  // The usual case is the first open. If it fails, the key is created and opened again; the handle
  // is closed by OpenKey on every return below.
  if (!key.open() && !(key.create() && key.open())) return 0;
  const HKEY k = key.get();
  if (!setNumber(k, valueVersion, record.Version)) return 0;
  if (!setNumber(k, valueAutorun, record.Autorun)) return 0;
  if (!setText(k, valuePath, record.Path)) return 0;
  if (!setText(k, valueCaption, record.Caption)) return 0;
  if (!setNumber(k, valueHideDlg, record.HideDlg)) return 0;
  if (!setNumber(k, valueSkinID, static_cast<DWORD>(record.SkinID))) return 0;
  if (!setNumber(k, valueHotKey, static_cast<DWORD>(record.HotKey))) return 0;
  return 1;
}

void setDefaultSettings(Settings& record) {
  record.Version = defaultVersion;
  copySettingsText(record.Path, defaultPath);
  copySettingsText(record.Caption, defaultCaption);
  record.HideDlg = defaultHideDlg;
  record.SkinID = defaultSkinID;
  record.HotKey = defaultHotKey;
  record.Autorun = defaultAutorun;
}

// The record holds the defaults even when the result is 0, so the run can go on with them.
int writeDefaultSettings(Settings& record) {
  setDefaultSettings(record);
  return writeSettings(record);
}

int loadSettingsAtStart() {
  // A partly read record is overwritten as a whole, so values that were read successfully are
  // replaced by defaults too, in memory and in the registry.
  if (!readSettings(settings)) writeDefaultSettings(settings);
  // Must follow the read or the defaults, since the theme is built from HotKey and SkinID.
  applyTheme();
  return 1;
}
