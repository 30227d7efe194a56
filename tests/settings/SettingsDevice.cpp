/*
 * Gives the settings tests two separate ways to the stored values: writing goes through the
 * device's registry calls, while reading opens the SQLite file beneath them directly. A test can
 * therefore check what was really stored without relying on the code that reads settings.
 */
#include "SettingsDevice.h"

#include <sqlite3.h>

#include "device/winreg.h"
#include "platform/Module.h"

namespace {
constexpr LPCWSTR settingsKey = u"Software\\KestrelCallerBox";
}

void SettingsDevice::SetUp() {
  CoreTest::SetUp();
  platform::setModuleFileName(testModulePath);
}

std::map<std::string, StoredValue> SettingsDevice::storedValues() const {
  std::map<std::string, StoredValue> values;
  sqlite3* db = nullptr;
  const std::string file = (root_ / "registry.sqlite3").string();
  // Opened read-only, so looking never creates the file; without one the map is empty. SQLite
  // wants the handle closed even after a failed open.
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    sqlite3_close(db);
    return values;
  }
  sqlite3_stmt* query = nullptr;
  sqlite3_prepare_v2(db, "SELECT name, type, data FROM registry WHERE key = ?1", -1, &query, nullptr);
  sqlite3_bind_text(query, 1, "HKEY_LOCAL_MACHINE\\Software\\KestrelCallerBox", -1, SQLITE_STATIC);
  while (query && sqlite3_step(query) == SQLITE_ROW) {
    StoredValue value;
    value.type = sqlite3_column_int(query, 1);
    const auto* data = static_cast<const std::uint8_t*>(sqlite3_column_blob(query, 2));
    value.data.assign(data, data + sqlite3_column_bytes(query, 2));
    const auto* name = sqlite3_column_text(query, 0);
    // A row without a name is filed under the empty string.
    values[name ? reinterpret_cast<const char*>(name) : ""] = value;
  }
  sqlite3_finalize(query);
  sqlite3_close(db);
  return values;
}

// Creates the key if it is not there yet, so a test can store values before any start.
void SettingsDevice::storeBytes(LPCWSTR name, DWORD type, const void* data, DWORD size) {
  HKEY key = nullptr;
  DWORD disposition = 0;
  ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, settingsKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                           nullptr, &key, &disposition),
            ERROR_SUCCESS);
  EXPECT_EQ(RegSetValueEx(key, name, 0, type, static_cast<const BYTE*>(data), size), ERROR_SUCCESS);
  RegCloseKey(key);
}

void SettingsDevice::storeNumber(LPCWSTR name, DWORD value) { storeBytes(name, REG_DWORD, &value, sizeof value); }

std::vector<std::uint8_t> numberBytes(DWORD value) {
  std::vector<std::uint8_t> bytes(sizeof value);
  // Lowest byte first: 258 gives 2, 1, 0, 0.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(value >> (8 * i));
  return bytes;
}

std::vector<std::uint8_t> textBytes(const std::u16string& text) {
  std::vector<std::uint8_t> bytes;
  for (char16_t unit : text) {
    bytes.push_back(static_cast<std::uint8_t>(unit & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>(unit >> 8));
  }
  // The terminator is part of the stored data, so "DB" makes six bytes.
  bytes.push_back(0);
  bytes.push_back(0);
  return bytes;
}

// GoogleTest finds this by its name and uses it to print values that differ.
void PrintTo(const StoredValue& value, std::ostream* out) {
  *out << "type " << value.type << ", " << value.data.size() << " bytes:";
  for (std::uint8_t b : value.data) *out << ' ' << static_cast<int>(b);
}
