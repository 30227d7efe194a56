/*
 * Supplies the default message handling that the window classes fall back on, and the helpers they
 * use to change text and notify the parent. Text changes go through setText, which announces only
 * a real difference.
 */
#include "core/Window.h"

#include <algorithm>

#include "core/ChangeNotifier.h"
#include "core/WindowManager.h"
#include "device/winuser.h"
#include "platform/Model.h"

namespace platform::core {

LRESULT Window::handleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  return defaultHandling(msg, wParam, lParam);
}

void Window::describe(ControlView&) const {}

LRESULT Window::defaultHandling(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_SETTEXT:
      setText(std::u16string(terminated(reinterpret_cast<LPCWSTR>(lParam))));
      return TRUE;
    case WM_GETTEXT:
      return copyBounded(text, reinterpret_cast<LPWSTR>(lParam), static_cast<int>(wParam));
    case WM_GETTEXTLENGTH:
      return static_cast<LRESULT>(text.size());
    case WM_CLOSE:
      // Calls DestroyWindow rather than destroyWindow, so a window with keptFromPrograms set is
      // refused here too.
      if (isTopLevel()) DestroyWindow(handle);
      return 0;
    default:
      return 0;
  }
}

void Window::setText(std::u16string value) {
  if (value == text) return;
  text = std::move(value);
  announceWindowChange(handle);
}

void Window::notifyParent(WORD code) {
  if (!parent) return;
  // The id takes the low word of wParam and the code the high word, so only 16 bits of the id are
  // passed on.
  SendMessage(parent, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), code), reinterpret_cast<LPARAM>(handle));
}

int copyBounded(std::u16string_view text, LPWSTR buffer, int capacity) {
  if (!buffer || capacity <= 0) return 0;
  // One unit is reserved for the terminator: with a capacity of 4, "hello" is stored as "hel" and
  // 3 is returned.
  const std::size_t n = std::min(text.size(), static_cast<std::size_t>(capacity - 1));
  std::copy_n(text.data(), n, buffer);
  buffer[n] = 0;
  return static_cast<int>(n);
}

std::u16string_view terminated(LPCWSTR text) {
  if (!text) return {};
  return std::u16string_view(text);
}

}  // namespace platform::core
