#pragma once
// Upper-case mapping of single UTF-16 units, as the device maps text: the simple Unicode
// mapping of each unit by itself (surrogates unchanged).

#include "device/types.h"

WCHAR upperCaseUnit(WCHAR unit);
// Maps count units in place (count < 0: up to the terminator).
void upperCaseUnits(WCHAR* units, int count = -1);
