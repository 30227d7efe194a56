#pragma once
// The extended search: a province, the fields to search, a keyword, the page size and the time
// budget fill the program's one search request; each search that succeeds opens its results.

#include "device/types.h"

INT_PTR CALLBACK extendedSearchDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
