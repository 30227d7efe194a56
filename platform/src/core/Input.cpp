/*
 * Acts as a person at the keyboard and mouse would, on the window in front. Calls aimed at a
 * control find it through reachableControl, which refuses one that is missing, hidden, disabled or
 * covered by a message box, and they move the focus there before acting. key offers a key to the
 * hotkey table first and otherwise to the control with the focus. The calls that return a string
 * report failure as a translated text and success as an empty one.
 */
#include "platform/Input.h"

#include <algorithm>
#include <cctype>
#include <memory>

#include "core/ButtonControl.h"
#include "core/DialogWindow.h"
#include "core/EditControl.h"
#include "core/HotkeyTable.h"
#include "core/LineControl.h"
#include "core/MessageBoxes.h"
#include "core/StaticControl.h"
#include "core/WindowManager.h"
#include "device/winuser.h"
#include "messages/Messages.h"

namespace platform::input {
namespace {

using core::Window;
using core::WindowKind;

struct KeyName {
  Key key;
  const char* name;
  UINT vk;
};

constexpr KeyName keyNames[] = {
    {Key::returnKey, "RETURN", VK_RETURN}, {Key::left, "LEFT", VK_LEFT},  {Key::up, "UP", VK_UP},
    {Key::right, "RIGHT", VK_RIGHT},       {Key::down, "DOWN", VK_DOWN},
};

// The window a person's input reaches: the front window, unless a message box covers it.
HWND frontTarget(std::string& error) {
  if (core::messageBoxUp()) {
    error = messages::tr("a message box is in front");
    return nullptr;
  }
  HWND h = core::frontWindow();
  if (!h) error = messages::tr("no window is in front");
  return h;
}

// The checks go from missing to hidden to disabled, and the error names the first one that
// applies.
std::shared_ptr<Window> reachableControl(int controlId, std::string& error) {
  HWND front = frontTarget(error);
  if (!front) return nullptr;
  auto c = core::findWindow(GetDlgItem(front, controlId));
  const std::string id = std::to_string(controlId);
  if (!c) {
    error = messages::fill(messages::tr("the window in front has no control %1"), {id});
  } else if (!IsWindowVisible(c->handle)) {
    error = messages::fill(messages::tr("control %1 is hidden"), {id});
  } else if (!c->enabled) {
    error = messages::fill(messages::tr("control %1 is disabled"), {id});
  } else {
    return c;
  }
  return nullptr;
}

// All presses are posted before any release. A press has MOD_KEYUP removed from the low word of
// lParam and a release has it set, which is how the receiver tells them apart; the key is in the
// high word. Only registrations made with the flag get a release.
void postHotkeys(const std::vector<HotkeyView>& held) {
  for (const HotkeyView& h : held) {
    PostMessage(h.window, WM_HOTKEY, static_cast<WPARAM>(h.id),
                MAKELPARAM(static_cast<WORD>(h.modifiers & ~MOD_KEYUP), static_cast<WORD>(h.key)));
  }
  for (const HotkeyView& h : held) {
    if (!(h.modifiers & MOD_KEYUP)) continue;
    PostMessage(h.window, WM_HOTKEY, static_cast<WPARAM>(h.id),
                MAKELPARAM(static_cast<WORD>(h.modifiers | MOD_KEYUP), static_cast<WORD>(h.key)));
  }
}

std::string pressReturn(HWND front, const std::shared_ptr<Window>& focused) {
  // The focused edit has first claim on Return. Only when it declines does the key go to the
  // dialog's default button, and with no dialog or no usable button the press does nothing, which
  // is not an error.
  if (auto edit = std::dynamic_pointer_cast<core::EditControl>(focused); edit && edit->typeReturn()) return {};
  auto dialog = core::findWindowAs<core::DialogWindow>(front);
  if (!dialog) return {};
  auto button = core::findWindowAs<core::ButtonControl>(dialog->defaultButton());
  if (button && button->enabled && IsWindowVisible(button->handle)) return button->click();
  return {};
}

void moveSelection(const std::shared_ptr<Window>& focused, int delta) {
  // A null focused pointer casts to null as well, so callers need not check that anything has the
  // focus.
  if (auto lines = std::dynamic_pointer_cast<core::LineControl>(focused)) lines->moveSelection(delta);
}

std::shared_ptr<core::EditControl> reachableEdit(int controlId, std::string& error) {
  auto c = reachableControl(controlId, error);
  if (!c) return nullptr;
  auto edit = std::dynamic_pointer_cast<core::EditControl>(c);
  if (!edit) error = messages::fill(messages::tr("control %1 is not an edit"), {std::to_string(controlId)});
  return edit;
}

}  // namespace

std::optional<Key> parseKey(std::string_view name) {
  std::string upper(name);
  // std::toupper is undefined for negative values, so the character passes through unsigned char
  // first. "Return" and "return" both match "RETURN".
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  for (const KeyName& k : keyNames) {
    if (upper == k.name) return k.key;
  }
  return std::nullopt;
}

UINT virtualKey(Key key) {
  for (const KeyName& k : keyNames) {
    if (k.key == key) return k.vk;
  }
  // registerHotkey refuses key 0, so a key without an entry cannot match a hotkey.
  return 0;
}

std::string tap(int controlId) {
  std::string error;
  auto c = reachableControl(controlId, error);
  if (!c) return error;
  // The focus moves before the click, so whatever the click sets off already finds it on this
  // control. A control that is neither a button nor a static one just takes the focus, and that
  // counts as success.
  core::setFocusWindow(c->handle);
  if (auto button = std::dynamic_pointer_cast<core::ButtonControl>(c)) return button->click();
  if (auto label = std::dynamic_pointer_cast<core::StaticControl>(c)) return label->click();
  return {};
}

std::string type(int controlId, std::u16string_view text) {
  std::string error;
  auto edit = reachableEdit(controlId, error);
  if (!edit) return error;
  core::setFocusWindow(edit->handle);
  return edit->typeText(text);
}

std::string typeAround(int controlId, std::u16string_view head, std::u16string_view tail) {
  std::string error;
  auto edit = reachableEdit(controlId, error);
  if (!edit) return error;
  core::setFocusWindow(edit->handle);
  return edit->typeAround(head, tail);
}

std::string selectText(int controlId, int start, int end) {
  std::string error;
  auto edit = reachableEdit(controlId, error);
  if (!edit) return error;
  core::setFocusWindow(edit->handle);
  edit->userSelect(start, end);
  return {};
}

std::string select(int controlId, int index) {
  std::string error;
  auto c = reachableControl(controlId, error);
  if (!c) return error;
  const std::string noLine =
      messages::fill(messages::tr("control %1 has no line %2"), {std::to_string(controlId), std::to_string(index)});
  auto lines = std::dynamic_pointer_cast<core::LineControl>(c);
  // The focus moves only once the control is known to hold lines, but it does so even when the
  // index is then refused.
  if (lines) {
    core::setFocusWindow(c->handle);
    return lines->userSelect(index) ? "" : noLine;
  }
  return messages::fill(messages::tr("control %1 is not a list"), {std::to_string(controlId)});
}

std::string key(Key k) {
  const UINT vk = virtualKey(k);
  // Hotkeys are system-wide, so they come before the check for a front window and work even while
  // a message box is up. A key that a hotkey takes goes no further.
  if (std::vector<HotkeyView> held = core::hotkeysForKey(vk); !held.empty()) {
    postHotkeys(held);
    return {};
  }
  std::string error;
  HWND front = frontTarget(error);
  if (!front) return error;
  std::shared_ptr<Window> focused = core::findWindow(core::focusWindow());
  // The focus may belong to another top-level window than the one in front; a key must not reach a
  // control there.
  if (focused && core::topLevelOf(focused->handle) != front) focused = nullptr;
  switch (k) {
    case Key::returnKey:
      return pressReturn(front, focused);
    case Key::up:
      moveSelection(focused, -1);
      return {};
    case Key::down:
      moveSelection(focused, 1);
      return {};
    case Key::left:
    case Key::right:
      if (auto edit = std::dynamic_pointer_cast<core::EditControl>(focused)) edit->moveCaret(k == Key::left ? -1 : 1);
      return {};
  }
  return {};
}

std::string tab(bool back) {
  std::string error;
  HWND front = frontTarget(error);
  if (!front) return error;
  auto dialog = core::findWindowAs<core::DialogWindow>(front);
  // A front window that is not a dialog has no tab order here and ends in the same error as a
  // dialog without a tab stop.
  HWND next = dialog ? dialog->nextTabStop(core::focusWindow(), back) : nullptr;
  if (!next) return messages::tr("no control of the window in front takes the focus");
  core::setFocusWindow(next);
  // An edit reached by Tab has its whole text selected, from 0 to the end (-1), so typing next
  // replaces it.
  if (auto edit = core::findWindowAs<core::EditControl>(next)) edit->userSelect(0, -1);
  return {};
}

std::string answer(int result) { return core::answerMessageBox(result); }

std::string close() {
  // Handled before frontTarget, which would report an open message box as an error.
  if (core::messageBoxUp()) return core::dismissMessageBox();
  std::string error;
  HWND front = frontTarget(error);
  if (!front) return error;
  // Sent, not posted, so the window has dealt with the request when this returns. The result is
  // ignored: a window that chooses to stay open still counts as success.
  SendMessage(front, WM_CLOSE, 0, 0);
  return {};
}

}  // namespace platform::input
