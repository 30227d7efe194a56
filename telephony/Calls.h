#pragma once
// Dialling through the phone shell, and the number of a list line.

#include <cstddef>

#include "device/types.h"

// Dials number after the phone's prompt (promptFirst 1) or at once. A number that does not
// begin with '0' or has fewer than 6 characters shows "Số máy không hợp lệ" over the main
// window and is not dialled. 1 when the phone shell accepted the request, else 0.
int placeCall(const WCHAR* number, int promptFirst);

// Under today's numbering plan, whether typed is a number of Vietnam as that plan reads it
// ("+84 24 3825 1234", "tel:...", a mobile, an old number it still reads) given with its "+",
// its trunk 0 or as a URI, which the main window's call dials as it was typed. A number typed
// without them gets its "0" as always.
bool dialableAsTyped(const WCHAR* typed);
// Dials number as it is, after the phone's prompt (promptFirst 1) or at once; 1 when the phone
// shell accepted the request.
int placeCallAsTyped(const WCHAR* number, int promptFirst);

// Copies the digits of text up to its first '.' into digits (at most capacity - 1 of them,
// always terminated). 1 when at least 6 digits were taken, else 0.
int extractCallNumber(const WCHAR* text, WCHAR* digits, std::size_t capacity);

template <std::size_t N>
int extractCallNumber(const WCHAR* text, WCHAR (&digits)[N]) {
  return extractCallNumber(text, digits, N);
}
