#pragma once
// A fresh device per test, with the program's module path set, and what the settings tests
// look at: the registry rows of the settings key.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "device/types.h"
#include "platform/CoreFixture.h"

struct StoredValue {
  int type = 0;
  std::vector<std::uint8_t> data;
  bool operator==(const StoredValue&) const = default;
};
void PrintTo(const StoredValue& value, std::ostream* out);

// The program's own path on the test device.
inline constexpr char16_t testModulePath[] = u"\\Program Files\\KestrelCallerBox\\KestrelCallerBox.exe";

class SettingsDevice : public coretest::CoreTest {
 protected:
  void SetUp() override;

  // The values stored under HKEY_LOCAL_MACHINE\Software\KestrelCallerBox, by name.
  std::map<std::string, StoredValue> storedValues() const;
  // Stores one value of the settings key through the device's registry.
  void storeNumber(LPCWSTR name, DWORD value);
  void storeBytes(LPCWSTR name, DWORD type, const void* data, DWORD size);
};

std::vector<std::uint8_t> numberBytes(DWORD value);
std::vector<std::uint8_t> textBytes(const std::u16string& text);
