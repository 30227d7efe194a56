#pragma once
// The shell's special folders and shortcut files.

#include "device/types.h"

inline constexpr int CSIDL_PROGRAMS = 2;
inline constexpr int CSIDL_PERSONAL = 5;
inline constexpr int CSIDL_STARTUP = 7;
inline constexpr int CSIDL_WINDOWS = 0x24;
inline constexpr int CSIDL_PROGRAM_FILES = 0x26;

// Writes the folder's device path into path (MAX_PATH units); create makes the folder when
// it is missing. FALSE for a folder the device does not have.
BOOL SHGetSpecialFolderPath(HWND owner, LPWSTR path, int folder, BOOL create);
// Writes a shortcut file: the target's length in decimal, '#', and the target.
BOOL SHCreateShortcut(LPCWSTR shortcutPath, LPCWSTR target);
