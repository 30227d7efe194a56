#pragma once
// System-wide hotkeys: who holds which key with which modifiers.

#include <vector>

#include "platform/Model.h"

namespace platform::core {

// The registrations that a press of the key with no modifier key held reaches.
std::vector<HotkeyView> hotkeysForKey(UINT key);
void releaseHotkeysOf(HWND window);
void resetHotkeys();
std::vector<HotkeyView> hotkeyTable();
bool registerHotkey(HWND window, int id, UINT modifiers, UINT key);
bool unregisterHotkey(HWND window, int id);

}  // namespace platform::core
