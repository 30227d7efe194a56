#pragma once
// What the shell keeps of the dialogs it initialised: their title-bar OK and their sizing.

#include <string>

#include "device/types.h"

namespace platform::shell {

// True when SHInitDialog gave the dialog its title-bar OK.
bool hasDoneButton(HWND dialog);
// A tap on the title-bar OK of the dialog: WM_COMMAND IDOK. Empty text when it applied.
std::string tapDoneButton(HWND dialog);

// Makes the shell follow screen changes (full-screen dialogs, menu bars); the device drops
// the hook at every boot, so each shell window that depends on it installs it again.
void followScreenChanges();

// A full-screen dialog takes the screen as it is now, above its menu bar when it has one (a
// menu bar made while it was hidden, after the screen turned). Nothing for other windows.
void fitToScreen(HWND dialog);

// The rectangle a full-screen dialog takes on the current screen.
RECT fullScreenRect(bool withMenuBar);
inline constexpr int navigationBarHeight = 26;  // standard pixels
inline constexpr int menuBarHeight = 26;

}  // namespace platform::shell
