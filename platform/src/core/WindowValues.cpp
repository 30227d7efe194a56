// GetWindowLong and SetWindowLong: the values a window keeps for its program (a dialog's
// message result and user value, any window's user data), and its style and id to read.

#include <optional>
#include <utility>

#include "core/DialogWindow.h"
#include "core/WindowManager.h"
#include "device/winbase.h"
#include "device/winuser.h"

namespace platform::core {
namespace {

LONG* programValue(Window& w, int index) {
  if (auto* dialog = dynamic_cast<DialogWindow*>(&w)) {
    if (index == DWL_MSGRESULT) return &dialog->messageResult;
    if (index == DWL_USER) return &dialog->user;
  }
  return index == GWL_USERDATA ? &w.userData : nullptr;
}

std::optional<LONG> readValue(Window& w, int index) {
  if (LONG* value = programValue(w, index)) return *value;
  switch (index) {
    case GWL_STYLE:
      return static_cast<LONG>(w.style);
    case GWL_EXSTYLE:
      return static_cast<LONG>(w.exStyle);
    case GWL_ID:
      return w.id;
    default:
      return std::nullopt;
  }
}

std::shared_ptr<Window> windowOrError(HWND hWnd) {
  auto w = findWindow(hWnd);
  if (!w) SetLastError(ERROR_INVALID_HANDLE);
  return w;
}

}  // namespace
}  // namespace platform::core

LONG GetWindowLong(HWND hWnd, int nIndex) {
  auto w = platform::core::windowOrError(hWnd);
  if (!w) return 0;
  const std::optional<LONG> value = platform::core::readValue(*w, nIndex);
  if (!value) SetLastError(ERROR_INVALID_PARAMETER);
  return value.value_or(0);
}

LONG SetWindowLong(HWND hWnd, int nIndex, LONG dwNewLong) {
  auto w = platform::core::windowOrError(hWnd);
  if (!w) return 0;
  LONG* value = platform::core::programValue(*w, nIndex);
  if (!value) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return std::exchange(*value, dwNewLong);
}
