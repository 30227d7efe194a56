#pragma once
// The persisted settings: one record for the whole run, read from the registry at start-up,
// changed by the options dialog and written back at Exit when it has changed.

#include "device/types.h"

// The program's registry key under HKEY_LOCAL_MACHINE.
inline constexpr LPCWSTR SettingsKey = u"Software\\KestrelCallerBox";

// Capacity of Path and Caption in UTF-16 units, terminator included.
inline constexpr int SettingsTextCapacity = 50;

struct Settings {
  DWORD Version;
  WCHAR Path[SettingsTextCapacity];
  WCHAR Caption[SettingsTextCapacity];
  DWORD Autorun;
  DWORD HideDlg;
  INT SkinID;
  INT HotKey;
  DWORD dirty;  // memory only: set by the options dialog's OK, read by Exit
};

// The one record of the process. Zero before the start-up read.
extern Settings settings;

// 1 when every value was read into record, else 0; the fields read before the failing
// value hold what is stored.
int readSettings(Settings& record);
// 1 when every value was written, else 0; the values written before the failing one stay.
int writeSettings(const Settings& record);
// Sets the defaults in record; dirty is left as it is.
void setDefaultSettings(Settings& record);
// Sets the defaults in record (not dirty) and returns writeSettings' result.
int writeDefaultSettings(Settings& record);
// Start-up: read, or write the defaults when any value could not be read; then the theme.
int loadSettingsAtStart();

// Copies text into a settings text field, cut to its capacity and always terminated.
void copySettingsText(WCHAR (&field)[SettingsTextCapacity], const WCHAR* text);
