#pragma once
// The program's entry and its single running instance.

#include "device/types.h"

// The running instance's main window that a second start found, or null.
extern HWND runningInstanceWindow;

// Enumeration callback: stores the first window whose title holds the main window's title and
// stops (FALSE); goes on (TRUE) otherwise.
BOOL findRunningInstance(HWND window, LPARAM unused);

// The whole run: a second start shows the running instance and gives 0; the first runs the
// main window until it ends and gives its result (1 after Exit or a close request).
int runProgram(HINSTANCE instance);
