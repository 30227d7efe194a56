#pragma once
// The main window's handlers of the line monitor's commands and of its two hotkeys.

#include "device/types.h"

// Command 3: a call is up; the popup key is armed with the theme's key.
void onCallStarted();
// Command 4: the call is over; the popup closes, the phone's window is hidden and the popup
// key disarmed. Whether the last press opened the popup is kept.
void onCallEnded();
// Command 5: closing the popup by the key will leave the phone's window hidden.
void onOutgoingCall();

// WM_HOTKEY with its lParam. During a call a press of one of the five keys opens or closes
// the popup; Return also looks the typed number up. A key release does nothing. Returns 0.
int onHotkey(LPARAM param);
