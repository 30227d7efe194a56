#pragma once
// A person's input to the device, for views and scripts. Each returns an empty text when the
// input applied, else a line saying why not (no window in front, no such control, ...).

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "device/types.h"

namespace platform::input {

enum class Key { returnKey, left, up, right, down };

// "RETURN", "LEFT", "UP", "RIGHT", "DOWN" (any case).
std::optional<Key> parseKey(std::string_view name);
UINT virtualKey(Key key);

// Press and release of a control of the front window: a button click notifies its dialog
// with BN_CLICKED; an auto check box toggles first.
std::string tap(int controlId);
// Replaces an edit's text as typing would (a digits-only edit drops other characters) and
// notifies EN_CHANGE.
std::string type(int controlId, std::u16string_view text);
// An edit at its caret as a person edits it: the text becomes head then tail as typing them
// would (a digits-only edit drops other characters), the caret between them; EN_CHANGE.
std::string typeAround(int controlId, std::u16string_view head, std::u16string_view tail);
// Places an edit's caret (start == end) or selects in it; -1 for the end of its text.
std::string selectText(int controlId, int start, int end);
// Selects a line of a list or combo box and notifies as a tap on it would.
std::string select(int controlId, int index);
// A hardware key: when a hotkey holds it, posts WM_HOTKEY for the press and for the release;
// else to the focused control of the front window (Left and Right move an edit's caret).
std::string key(Key key);
// Tab (or Shift+Tab, back) on the front dialog: the focus moves to the next visible, enabled
// control with WS_TABSTOP in template order; an edit reached so has its text selected.
std::string tab(bool back);
// Answers the message box in front with IDOK or IDCANCEL.
std::string answer(int result);
// WM_CLOSE to the front window.
std::string close();

}  // namespace platform::input

namespace platform {

// Changes the screen (metrics first) and sends WM_SIZE to every dialog.
void setScreenSize(int width, int height);
// Swaps width and height.
void rotateScreen();

// One colour message's answer: the state the dialog left in the context and its brush.
struct ColourAnswer {
  UINT message = 0;          // WM_CTLCOLORDLG, WM_CTLCOLORSTATIC or WM_CTLCOLORBTN
  bool answered = false;     // a live brush came back
  COLORREF textColour = 0;
  int backgroundMode = 0;    // TRANSPARENT or OPAQUE
  COLORREF backgroundColour = 0;
  COLORREF brushColour = 0;
};

// Sends the three colour messages to the dialog with a fresh device context each (and a
// control of the matching kind, else the dialog itself, as the control); empty when the
// handle is no window.
std::vector<ColourAnswer> queryColours(HWND dialog);
// The colour message the device sends for drawing that one control (WM_CTLCOLORSTATIC for
// statics, check boxes, radio buttons, group boxes and read-only edits, WM_CTLCOLOREDIT for
// other edits, WM_CTLCOLORLISTBOX for lists, WM_CTLCOLORBTN for push buttons), sent to its
// dialog; nullopt when the handle is no control of a dialog.
std::optional<ColourAnswer> queryControlColour(HWND control);

}  // namespace platform
