/*
 * Holds an edit control's text, selection and length limit, and applies a program's messages and a
 * person's typing to them. Typed text is first filtered by the control's styles and then cut to
 * the limit. Text and selection are both updated before the change is announced and the parent
 * notified, so those who are told see a consistent state. The typing methods hold a reference to
 * the control, because the parent's EN_CHANGE handler may destroy it.
 */
#include "core/EditControl.h"

#include <algorithm>

#include "core/ChangeNotifier.h"
#include "device/winuser.h"
#include "platform/Model.h"

namespace platform::core {
namespace {

constexpr std::size_t largestText = 0x7FFFFFFE;
constexpr std::u16string_view lineBreak = u"\r\n";

}  // namespace

bool EditControl::multiLine() const { return style & ES_MULTILINE; }
bool EditControl::readOnly() const { return style & ES_READONLY; }
bool EditControl::digitsOnly() const { return style & ES_NUMBER; }
bool EditControl::wantsReturn() const { return multiLine() && (style & ES_WANTRETURN); }

// A line break typed into a multi-line edit is stored as the device stores Return: CR LF.
std::u16string EditControl::filtered(std::u16string_view typed) const {
  std::u16string out;
  for (std::size_t i = 0; i < typed.size(); ++i) {
    const char16_t c = typed[i];
    // With ES_NUMBER, line breaks are dropped here too, since they are not digits.
    if (digitsOnly() && (c < u'0' || c > u'9')) continue;
    if (c == u'\r' || c == u'\n') {
      if (!multiLine()) continue;
      // A CR LF pair is taken as one break, so it is not doubled; a lone CR or LF also becomes CR
      // LF.
      if (c == u'\r' && i + 1 < typed.size() && typed[i + 1] == u'\n') ++i;
      out += lineBreak;
      continue;
    }
    out.push_back(c);
  }
  return out;
}

void EditControl::replaceText(std::u16string value, bool notify) {
  text = std::move(value);
  selStart_ = selEnd_ = text.size();
  announceWindowChange(handle);
  if (notify) notifyParent(EN_CHANGE);
}

void EditControl::replaceSelection(std::u16string_view with, bool notify) {
  // EM_SETSEL can store a start that lies after the end, so the two are put in order here and held
  // within the text.
  const std::size_t a = std::min({selStart_, selEnd_, text.size()});
  const std::size_t b = std::min(std::max(selStart_, selEnd_), text.size());
  // A limit of 0 means that none was set.
  const std::size_t cap = limit_ ? limit_ : largestText;
  // Room is what the limit leaves once the selected part is gone: with a limit of 10 and 3 of 9
  // units selected, 10 - 6 = 4 units fit. If the remaining text already fills the limit, the
  // selection is still removed but nothing is inserted.
  const std::size_t room = cap > text.size() - (b - a) ? cap - (text.size() - (b - a)) : 0;
  const std::u16string_view kept = with.substr(0, std::min(room, with.size()));
  text.replace(a, b - a, kept);
  selStart_ = selEnd_ = a + kept.size();
  announceWindowChange(handle);
  if (notify) notifyParent(EN_CHANGE);
}

// Replaces the whole text, not just the selection. An empty string returned means success.
std::string EditControl::typeText(std::u16string_view typed) {
  if (readOnly()) return "the edit is read-only";
  std::shared_ptr<Window> keep = shared_from_this();
  std::u16string value = filtered(typed);
  const std::size_t cap = limit_ ? limit_ : largestText;
  if (value.size() > cap) value.resize(cap);
  replaceText(std::move(value), true);
  return {};
}

// False means the edit did not take the key and its text is unchanged.
bool EditControl::typeReturn() {
  if (!wantsReturn() || readOnly()) return false;
  std::shared_ptr<Window> keep = shared_from_this();
  replaceSelection(lineBreak, true);
  return true;
}

// Replaces the whole text with head and tail in one change, leaving the caret between them. The
// limit favours the head: with a limit of 5, "abc" and "def" give "abcde" with the caret at 3.
std::string EditControl::typeAround(std::u16string_view head, std::u16string_view tail) {
  if (readOnly()) return "the edit is read-only";
  std::shared_ptr<Window> keep = shared_from_this();
  const std::size_t cap = limit_ ? limit_ : largestText;
  std::u16string value = filtered(head);
  if (value.size() > cap) value.resize(cap);
  const std::size_t caret = value.size();
  const std::u16string rest = filtered(tail);
  // The head was already cut to the limit, so this subtraction cannot wrap.
  value += std::u16string_view(rest).substr(0, cap - caret);
  text = std::move(value);
  selStart_ = selEnd_ = caret;
  announceWindowChange(handle);
  notifyParent(EN_CHANGE);
  return {};
}

// A character is one unit, a surrogate pair or a line break's CR LF.
void EditControl::moveCaret(int direction) {
  const std::size_t a = std::min({selStart_, selEnd_, text.size()});
  const std::size_t b = std::min(std::max(selStart_, selEnd_), text.size());
  // With a selection, the caret only collapses to the edge on the side of travel; without one it
  // moves by a character.
  std::size_t at = direction < 0 ? a : b;
  if (a == b && direction < 0 && at > 0) {
    --at;
    // A low surrogate, or an LF after a CR, is the second half of a character, so the caret steps
    // once more. In "a\r\n" it goes back from 3 to 1, and forward from 1 to 3 by the same test
    // below.
    const bool pair = at > 0 && ((text[at] >= 0xDC00 && text[at] < 0xE000) || (text[at] == u'\n' && text[at - 1] == u'\r'));
    if (pair) --at;
  } else if (a == b && direction > 0 && at < text.size()) {
    ++at;
    const bool pair = at < text.size() && ((text[at] >= 0xDC00 && text[at] < 0xE000) || (text[at] == u'\n' && text[at - 1] == u'\r'));
    if (pair) ++at;
  }
  selStart_ = selEnd_ = at;
  announceWindowChange(handle);
}

void EditControl::userSelect(LONG start, LONG end) {
  onSetSelection(start, end);
  announceWindowChange(handle);
}

LRESULT EditControl::onGetSelection(DWORD* start, DWORD* end) const {
  if (start) *start = static_cast<DWORD>(selStart_);
  if (end) *end = static_cast<DWORD>(selEnd_);
  // Each half of the packed result stops at 65535; the pointers, either of which may be null,
  // receive the offsets without that cap.
  return MAKELONG(static_cast<WORD>(std::min<std::size_t>(selStart_, 0xFFFF)),
                  static_cast<WORD>(std::min<std::size_t>(selEnd_, 0xFFFF)));
}

void EditControl::onSetSelection(LONG start, LONG end) {
  // A negative start drops the selection and puts the caret at the end. A negative end means the
  // end of the text, so 0 and -1 select everything.
  if (start < 0) {
    selStart_ = selEnd_ = text.size();
    return;
  }
  selStart_ = std::min<std::size_t>(static_cast<std::size_t>(start), text.size());
  selEnd_ = end < 0 ? text.size() : std::min<std::size_t>(static_cast<std::size_t>(end), text.size());
}

void EditControl::onSetReadOnly(bool on) {
  style = on ? (style | ES_READONLY) : (style & ~ES_READONLY);
  announceWindowChange(handle);
}

LRESULT EditControl::lineCount() const {
  if (!multiLine()) return 1;
  // Breaks are counted by their LF, so empty text is one line and "a\r\nb" is two.
  return 1 + static_cast<LRESULT>(std::count(text.begin(), text.end(), u'\n'));
}

LRESULT EditControl::handleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  const auto textParam = [lParam] { return terminated(reinterpret_cast<LPCWSTR>(lParam)); };
  switch (msg) {
    case WM_SETTEXT:
      // Text set by a program is neither filtered nor cut to the limit.
      replaceText(std::u16string(textParam()), true);
      return TRUE;
    case EM_LIMITTEXT:
      // Text already longer than the new limit is left as it is.
      limit_ = static_cast<std::size_t>(wParam);
      return 0;
    case EM_GETLIMITTEXT:
      return static_cast<LRESULT>(limit_ ? limit_ : largestText);
    case EM_SETREADONLY:
      onSetReadOnly(wParam != 0);
      return TRUE;
    case EM_GETSEL:
      return onGetSelection(reinterpret_cast<DWORD*>(wParam), reinterpret_cast<DWORD*>(lParam));
    case EM_SETSEL:
      userSelect(static_cast<LONG>(wParam), static_cast<LONG>(lParam));
      return 0;
    case EM_REPLACESEL:
      replaceSelection(textParam(), true);
      return 0;
    case EM_GETLINECOUNT:
      return lineCount();
    default:
      return defaultHandling(msg, wParam, lParam);
  }
}

void EditControl::describe(ControlView& view) const {
  view.selectionStart = static_cast<int>(std::min(selStart_, text.size()));
  view.selectionEnd = static_cast<int>(std::min(selEnd_, text.size()));
}

}  // namespace platform::core
