#pragma once
// Dialling through the phone shell, and the number of a list line.

#include <cstddef>

#include "device/types.h"

// Dials number after the phone's prompt (promptFirst 1) or at once. A number that does not
// begin with '0' or has fewer than 6 characters shows "Số máy không hợp lệ" over the main
// window and is not dialled. 1 when the phone shell accepted the request, else 0.
int placeCall(const WCHAR* number, int promptFirst);

// The main window's call of the typed text under today's numbering plan: a number that plan
// reads as one of Vietnam's is dialled as typed ("+84 24 3825 1234" included); any other is
// refused as placeCall refuses it. The result as placeCall's.
int placeTypedCall(const WCHAR* typed, int promptFirst);

// Copies the digits of text up to its first '.' into digits (at most capacity - 1 of them,
// always terminated). 1 when at least 6 digits were taken, else 0.
int extractCallNumber(const WCHAR* text, WCHAR* digits, std::size_t capacity);

template <std::size_t N>
int extractCallNumber(const WCHAR* text, WCHAR (&digits)[N]) {
  return extractCallNumber(text, digits, N);
}
