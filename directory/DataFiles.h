#pragma once
// Paths of the data files in the data folder. Each is built in a buffer of pathCapacity
// units, terminator included; a folder too long for that has no such file.

#include <string>
#include <string_view>

#include "device/types.h"

inline constexpr int pathCapacity = 50;

// 1 with path (pathCapacity units) filled, or 0 with path empty when it does not fit.
int formatIndexPath(LPCWSTR folder, INT areaCode, WCHAR* path);
int formatRecordPath(LPCWSTR folder, INT areaCode, WCHAR* path);
int formatPrivatePath(LPCWSTR folder, WCHAR* path);
int formatRecordKeyPath(LPCWSTR folder, WCHAR* path);

// The same paths as strings; empty when they do not fit.
std::u16string indexFilePath(std::u16string_view folder, INT areaCode);
std::u16string recordFilePath(std::u16string_view folder, INT areaCode);
std::u16string privateFilePath(std::u16string_view folder);
