#pragma once
// One page of the program's search results, the details of the chosen line, a call to it and
// the next page of the same request.

#include "device/types.h"

INT_PTR CALLBACK searchResultsDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Runs one page of the program's request into its results under the wait cursor: the
// search's result, 1 or 0.
int runSearchPage();
