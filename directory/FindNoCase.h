#pragma once
// Case-insensitive text search over UTF-16.

#include "device/types.h"

// Position of the first occurrence of pattern in text at or after start, ignoring case, in
// units from the start of text; -1 if none or start is beyond text. Texts are taken up to
// 199 units.
int findNoCase(LPCWSTR text, LPCWSTR pattern, int start);
