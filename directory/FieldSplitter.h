#pragma once
// Divides a decoded text into name and address at its first separator.

#include "device/types.h"

inline constexpr WCHAR directorySeparator = 0xFFA0;
inline constexpr WCHAR privateSeparator = 0x0009;

// name gets the units before the first separator, address those after it; a text without a
// separator is all name. Each field receives at most fieldCapacity - 1 units so that the
// caller's zero fill stays as terminator; the lengths report what was written. No
// terminators are written.
void splitFields(const WCHAR* units, int count, WCHAR separator, WCHAR* name, int& nameLength, WCHAR* address,
                 int& addressLength, int fieldCapacity = 200);
