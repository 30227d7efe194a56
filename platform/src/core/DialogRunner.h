#pragma once
// Creating dialogs from template bytes and running modal ones.

#include <span>

#include "device/types.h"

namespace platform::core {

// The live dialog after WM_INITDIALOG, or null when the template is malformed, the owner is
// not a window or the dialog destroyed itself while initialising.
HWND createDialog(HINSTANCE module, std::span<const BYTE> bytes, int templateId, HWND owner, INT_PTR (*proc)(HWND, UINT, WPARAM, LPARAM),
                  LPARAM param, bool modal);

}  // namespace platform::core
