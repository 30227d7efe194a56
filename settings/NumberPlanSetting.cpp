/*
 * Keeps the choice of numbering plan as one registry value, opening and closing the key in each
 * call and caching nothing. Reading falls back to the directory's plan on any failure, while
 * writing creates the key if it is missing.
 */
#include "settings/NumberPlanSetting.h"

#include <cstring>

#include "device/winreg.h"
#include "settings/Settings.h"

namespace {

constexpr LPCWSTR valueNumberPlan = u"NumberPlan";
constexpr DWORD todaysPlan = 1;

}  // namespace

NumberPlan readNumberPlanSetting() {
  HKEY key = nullptr;
  if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, SettingsKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return NumberPlan::directory;
  BYTE data[sizeof(DWORD)] = {};
  DWORD size = sizeof data;
  DWORD type = 0;
  const bool read = RegQueryValueEx(key, valueNumberPlan, nullptr, &type, data, &size) == ERROR_SUCCESS;
  RegCloseKey(key);
  DWORD value = 0;
  // Another type, or a value shorter than a DWORD, counts as absent. A longer one already made the
  // query fail, as it does not fit data.
  if (!read || type != REG_DWORD || size != sizeof value) return NumberPlan::directory;
  std::memcpy(&value, data, sizeof value);
  // Just 1 selects today's plan; a stored 2 reads as the directory's.
  return value == todaysPlan ? NumberPlan::today : NumberPlan::directory;
}

int writeNumberPlanSetting(NumberPlan plan) {
  HKEY key = nullptr;
  DWORD disposition = 0;
  if (RegCreateKeyEx(HKEY_LOCAL_MACHINE, SettingsKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key,
                     &disposition) != ERROR_SUCCESS)
    return 0;
  const DWORD value = plan == NumberPlan::today ? todaysPlan : 0;
  const bool written =
      RegSetValueEx(key, valueNumberPlan, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value) == ERROR_SUCCESS;
  RegCloseKey(key);
  return written ? 1 : 0;
}
