#pragma once
// The colour theme and the call hotkey key, derived from the settings' SkinID and HotKey.

#include "device/types.h"

struct Theme {
  UINT callHotkeyKey;
  COLORREF textColor;
  COLORREF backgroundColor;
  HBRUSH backgroundBrush;
  HBRUSH buttonBrush;
};

// The one theme of the process; null brushes until the first applyTheme.
extern Theme theme;

// Sets every theme field from settings.HotKey and settings.SkinID, with two new brushes.
void applyTheme();
// The answer of every dialog to WM_CTLCOLORBTN, WM_CTLCOLORDLG and WM_CTLCOLORSTATIC: sets
// dc's text colour and transparent background and returns the brush to paint with. Null for
// any other message, which the dialog then leaves to the system.
HBRUSH themeCtlColor(UINT message, HDC dc);
// Deletes the brushes; the theme is as before the first applyTheme.
void releaseTheme();

// The list entries of the options dialog, in list order, and their counts.
inline constexpr int hotkeyChoiceCount = 5;
inline constexpr int colourChoiceCount = 7;
extern const LPCWSTR hotkeyChoiceNames[hotkeyChoiceCount];
extern const LPCWSTR colourChoiceNames[colourChoiceCount];
