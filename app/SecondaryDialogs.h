#pragma once
// The dialogs that the main window opens over itself, by the command that opens each.

#include "device/types.h"

// For a command that opens a secondary dialog: disarms the Return hotkey and runs the dialog
// modally over owner (its result is not used); true. False for any other command.
bool runSecondaryDialog(HWND owner, WORD command);
