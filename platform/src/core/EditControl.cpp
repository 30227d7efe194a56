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

std::u16string EditControl::filtered(std::u16string_view typed) const {
  std::u16string out;
  for (char16_t c : typed) {
    if (digitsOnly() && (c < u'0' || c > u'9')) continue;
    if (!multiLine() && (c == u'\r' || c == u'\n')) continue;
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
  const std::size_t a = std::min({selStart_, selEnd_, text.size()});
  const std::size_t b = std::min(std::max(selStart_, selEnd_), text.size());
  const std::size_t cap = limit_ ? limit_ : largestText;
  const std::size_t room = cap > text.size() - (b - a) ? cap - (text.size() - (b - a)) : 0;
  const std::u16string_view kept = with.substr(0, std::min(room, with.size()));
  text.replace(a, b - a, kept);
  selStart_ = selEnd_ = a + kept.size();
  announceWindowChange(handle);
  if (notify) notifyParent(EN_CHANGE);
}

std::string EditControl::typeText(std::u16string_view typed) {
  if (readOnly()) return "the edit is read-only";
  std::shared_ptr<Window> keep = shared_from_this();
  std::u16string value = filtered(typed);
  const std::size_t cap = limit_ ? limit_ : largestText;
  if (value.size() > cap) value.resize(cap);
  replaceText(std::move(value), true);
  return {};
}

bool EditControl::typeReturn() {
  if (!wantsReturn() || readOnly()) return false;
  std::shared_ptr<Window> keep = shared_from_this();
  replaceSelection(lineBreak, true);
  return true;
}

LRESULT EditControl::handleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_SETTEXT:
      replaceText(std::u16string(terminated(reinterpret_cast<LPCWSTR>(lParam))), true);
      return TRUE;
    case EM_LIMITTEXT:
      limit_ = static_cast<std::size_t>(wParam);
      return 0;
    case EM_GETLIMITTEXT:
      return static_cast<LRESULT>(limit_ ? limit_ : largestText);
    case EM_SETREADONLY:
      style = wParam ? (style | ES_READONLY) : (style & ~ES_READONLY);
      announceWindowChange(handle);
      return TRUE;
    case EM_GETSEL: {
      if (wParam) *reinterpret_cast<DWORD*>(wParam) = static_cast<DWORD>(selStart_);
      if (lParam) *reinterpret_cast<DWORD*>(lParam) = static_cast<DWORD>(selEnd_);
      return MAKELONG(static_cast<WORD>(std::min<std::size_t>(selStart_, 0xFFFF)),
                      static_cast<WORD>(std::min<std::size_t>(selEnd_, 0xFFFF)));
    }
    case EM_SETSEL: {
      const auto start = static_cast<LONG>(wParam);
      const auto end = static_cast<LONG>(lParam);
      if (start < 0) {
        selStart_ = selEnd_ = text.size();
      } else {
        selStart_ = std::min<std::size_t>(static_cast<std::size_t>(start), text.size());
        selEnd_ = end < 0 ? text.size() : std::min<std::size_t>(static_cast<std::size_t>(end), text.size());
      }
      return 0;
    }
    case EM_REPLACESEL:
      replaceSelection(terminated(reinterpret_cast<LPCWSTR>(lParam)), true);
      return 0;
    case EM_GETLINECOUNT: {
      if (!multiLine()) return 1;
      LRESULT lines = 1;
      for (std::size_t p = text.find(u'\n'); p != std::u16string::npos; p = text.find(u'\n', p + 1)) ++lines;
      return lines;
    }
    default:
      return defaultHandling(msg, wParam, lParam);
  }
}

void EditControl::describe(ControlView&) const {}

}  // namespace platform::core
