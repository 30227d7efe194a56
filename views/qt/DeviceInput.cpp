/*
 * Turns typed text, editing keys, taps and phone actions into calls on the device's platform
 * layer, and passes back the error text of those that give one. Editing works on the edit's whole
 * text: focusedEdit finds the edit, selectionOf brings its selection into range, and the new text
 * is handed over as the part before the caret and the part after it. Phone actions are built as
 * script command lines. Nothing is kept here between calls.
 */
#include "views/qt/DeviceInput.h"

#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

#include "core/MessageBoxes.h"
#include "core/WindowManager.h"
#include "device/winuser.h"
#include "platform/Model.h"
#include "script/ScriptCommands.h"
#include "shell/MenuBar.h"
#include "shell/ShellDialogs.h"
#include "shell/TrayIcons.h"

namespace views::qt::input {
namespace {

// Brings text to Unicode's composed form (NFC), so "e" followed by U+0301 becomes the single unit
// U+00E9. If ICU reports a failure, the text comes back as it was.
std::u16string composed(std::u16string_view text) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
  if (U_FAILURE(status)) return std::u16string(text);
  // false says that the text need not end in a null. The string only refers to the caller's
  // buffer, which must outlive it.
  icu::UnicodeString in(false, text.data(), static_cast<int32_t>(text.size()));
  icu::UnicodeString out = nfc->normalize(in, status);
  if (U_FAILURE(status)) return std::u16string(text);
  return std::u16string(reinterpret_cast<const char16_t*>(out.getBuffer()), static_cast<std::size_t>(out.length()));
}

// The focused edit of the front window, or nullopt with the reason.
std::optional<platform::ControlView> focusedEdit(std::string& error) {
  if (platform::core::messageBoxUp()) {
    error = "a message box is in front";
    return std::nullopt;
  }
  HWND front = platform::core::frontWindow();
  const auto window = front ? platform::model::window(front) : std::nullopt;
  if (!window) {
    error = "no window is in front";
    return std::nullopt;
  }
  for (const auto& c : window->controls) {
    if (c.focused && c.className == "edit") return c;
  }
  error = "no edit has the focus";
  return std::nullopt;
}

// Returns null with the reason in error, or the front window with error left untouched.
HWND frontTarget(std::string& error) {
  if (platform::core::messageBoxUp()) {
    error = "a message box is in front";
    return nullptr;
  }
  HWND front = platform::core::frontWindow();
  if (!front) error = "no window is in front";
  return front;
}

std::string scriptCommand(const std::string& line) { return platform::script::runCommand(line).error; }

// A number or name for a command line: one line, no blanks in a number.
bool plainWord(const std::string& text) { return !text.empty() && text.find_first_of(" \t\r\n") == std::string::npos; }

}  // namespace

std::string tapControl(int id) { return platform::input::tap(id); }

std::string selectLine(int id, int index) { return platform::input::select(id, index); }

namespace {

struct Selection {
  std::size_t start;
  std::size_t end;
};

// Puts the selection in ascending order and inside the text, so that substr cannot throw. In a
// text of 5 units, a start of 8 and an end of 2 give {2, 5}; a negative place becomes 0.
Selection selectionOf(const platform::ControlView& edit) {
  const std::size_t size = edit.text.size();
  const auto a = std::min<std::size_t>(static_cast<std::size_t>(std::max(0, std::min(edit.selectionStart, edit.selectionEnd))), size);
  const auto b = std::min<std::size_t>(static_cast<std::size_t>(std::max(0, std::max(edit.selectionStart, edit.selectionEnd))), size);
  return {a, b};
}

// The units of the character that ends (back) or begins (forward) at a place: a surrogate
// pair and a line break's CR LF are one character.
std::size_t characterUnits(std::u16string_view text, std::size_t at, bool back) {
  if (back) {
    if (at == 0) return 0;
    const char16_t last = text[at - 1];
    const bool pair = at >= 2 && ((last >= 0xDC00 && last < 0xE000) || (last == u'\n' && text[at - 2] == u'\r'));
    return pair ? 2 : 1;
  }
  if (at >= text.size()) return 0;
  const char16_t first = text[at];
  const bool pair = at + 1 < text.size() && ((first >= 0xD800 && first < 0xDC00) || (first == u'\r' && text[at + 1] == u'\n'));
  return pair ? 2 : 1;
}

}  // namespace

// Composes the text before the caret together with what is typed, because a typed accent may
// belong to the letter already there: "cafe" plus U+0301 becomes four units, not five. The text
// after the selection is passed on unchanged.
std::string typeText(std::u16string_view typed) {
  std::string error;
  const auto edit = focusedEdit(error);
  if (!edit) return error;
  const Selection s = selectionOf(*edit);
  const std::u16string_view text(edit->text);
  return platform::input::typeAround(edit->id, composed(std::u16string(text.substr(0, s.start)) + std::u16string(typed)),
                                     text.substr(s.end));
}

std::string editKey(EditKey key) {
  std::string error;
  const auto edit = focusedEdit(error);
  if (!edit) return error;
  const Selection s = selectionOf(*edit);
  const std::u16string_view text(edit->text);
  switch (key) {
    case EditKey::home: {
      // The start of the caret's line: after the line break before it.
      const std::size_t lineBreak = s.end == 0 ? std::u16string_view::npos : text.rfind(u'\n', s.end - 1);
      const int at = lineBreak == std::u16string_view::npos ? 0 : static_cast<int>(lineBreak + 1);
      return platform::input::selectText(edit->id, at, at);
    }
    case EditKey::end: {
      // In "ab\r\ncd" a caret at 1 goes to 2, in front of the break. On the last line no break is
      // found and -1 stands for the end of the text, as in select all.
      const std::size_t lineBreak = text.find(u"\r\n", s.end);
      const int at = lineBreak == std::u16string_view::npos ? -1 : static_cast<int>(lineBreak);
      return platform::input::selectText(edit->id, at, at);
    }
    case EditKey::selectAll:
      return platform::input::selectText(edit->id, 0, -1);
    case EditKey::eraseBack:
    case EditKey::eraseForward:
      break;
  }
  std::size_t from = s.start;
  std::size_t to = s.end;
  // Only an empty selection is widened by a character; a real one is erased just as it is.
  if (from == to) {
    if (key == EditKey::eraseBack) from -= characterUnits(text, from, true);
    if (key == EditKey::eraseForward) to += characterUnits(text, to, false);
  }
  // Erasing back at the start of the text, or forward at its end, changes nothing and counts as
  // applied.
  if (from == to) return {};
  return platform::input::typeAround(edit->id, text.substr(0, from), text.substr(to));
}

std::string pressKey(platform::input::Key key) { return platform::input::key(key); }

std::string tapDone() {
  // The message box has to be asked first, because frontTarget refuses while one is up.
  if (platform::core::messageBoxUp()) return platform::input::answer(IDOK);
  std::string error;
  HWND front = frontTarget(error);
  return front ? platform::shell::tapDoneButton(front) : error;
}

std::string answerBox(int result) { return platform::input::answer(result); }

std::string chooseMenu(int id) {
  std::string error;
  HWND front = frontTarget(error);
  return front ? platform::shell::chooseMenu(front, id) : error;
}

std::string tapTray(int id) { return platform::shell::tapTrayIcon(id); }

std::string rotate() {
  platform::rotateScreen();
  return {};
}

std::string ring(const std::string& number, const std::string& name) {
  // Number and name are joined by blanks into one command line, so a blank within the number could
  // not be told from the one before the name, as in "ring 12 34 Ann". The name comes last and may
  // hold blanks, but no line break.
  if (!plainWord(number)) return "the caller's number is one word of digits";
  if (name.find_first_of("\r\n") != std::string::npos) return "the caller's name is one line";
  return scriptCommand("ring " + number + (name.empty() ? "" : " " + name));
}

std::string dial(const std::string& number) {
  if (!plainWord(number)) return "the number to dial is one word of digits";
  return scriptCommand("dial " + number);
}

std::string answerCall() { return scriptCommand("answer"); }

std::string hangUp() { return scriptCommand("hangup"); }

}  // namespace views::qt::input
