/*
 * Handles the image messages of a static control and leaves other messages to the default window
 * handling. Both setters store through the same image member, announce the change and return what
 * the store gave back.
 */
#include "core/StaticControl.h"

#include "core/ChangeNotifier.h"
#include "device/winuser.h"
#include "platform/Model.h"

namespace platform::core {

LRESULT StaticControl::handleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case STM_SETIMAGE: {
      const std::uintptr_t previous = image.set(static_cast<UINT>(wParam), static_cast<std::uintptr_t>(lParam));
      announceWindowChange(handle);
      return static_cast<LRESULT>(previous);
    }
    case STM_GETIMAGE:
      return static_cast<LRESULT>(image.get(static_cast<UINT>(wParam)));
    case STM_SETICON: {
      // STM_SETICON carries the handle in wParam, where STM_SETIMAGE has the image type.
      const std::uintptr_t previous = image.set(IMAGE_ICON, static_cast<std::uintptr_t>(wParam));
      announceWindowChange(handle);
      return static_cast<LRESULT>(previous);
    }
    case STM_GETICON:
      return static_cast<LRESULT>(image.get(IMAGE_ICON));
    default:
      return defaultHandling(msg, wParam, lParam);
  }
}

std::string StaticControl::click() {
  if (!(style & SS_NOTIFY)) return {};
  // Holds the control for the call, because the parent may destroy it while handling the click.
  std::shared_ptr<Window> keep = shared_from_this();
  notifyParent(STN_CLICKED);
  return {};
}

void StaticControl::describe(ControlView& view) const {
  view.image = image.handle();
  view.imageType = image.type();
}

}  // namespace platform::core
