/*
 * Keeps the current screen size and works out the system metrics. setScreenSize stores the new
 * size before it announces the change, calls the hook and sends WM_SIZE to the dialogs, so code
 * run by any of these steps already reads the new size. resetScreen replaces the size and drops
 * the hook without telling anyone.
 */
#include "core/Screen.h"

#include <utility>

#include "core/ChangeNotifier.h"
#include "core/DialogUnits.h"
#include "core/WindowManager.h"
#include "device/winuser.h"
#include "platform/Input.h"
#include "platform/SystemWindows.h"

namespace platform {
namespace core {
namespace {

ScreenSize screen{240, 320};
ScreenChangeHook hook;

// Metrics of the device at the standard density, in standard pixels.
constexpr int captionHeight = 26;
constexpr int scrollBarWidth = 13;
constexpr int iconSize = 32;
constexpr int smallIconSize = 16;

}  // namespace

ScreenSize screenSize() { return screen; }

void resetScreen(int width, int height) {
  screen = {width, height};
  hook = nullptr;
}

}  // namespace core

void setScreenSize(int width, int height) {
  if (width <= 0 || height <= 0) return;
  core::screen = {width, height};
  core::announce({ChangeKind::screen, nullptr, nullptr});
  if (core::hook) core::hook(width, height);
  // The list is a copy, so a WM_SIZE handler may create or destroy windows during the loop; each
  // handle is looked up again for that reason.
  for (HWND h : core::topLevelWindows()) {
    auto w = core::findWindow(h);
    if (!w || w->kind != core::WindowKind::dialog) continue;
    // The message carries the dialog's own size, which a screen change leaves as it was.
    const RECT r = w->rect;
    SendMessage(h, WM_SIZE, SIZE_RESTORED,
                MAKELPARAM(static_cast<WORD>(r.right - r.left), static_cast<WORD>(r.bottom - r.top)));
  }
}

// Swaps the sides, so 240 by 320 becomes 320 by 240 and a second call restores it.
void rotateScreen() { setScreenSize(core::screen.height, core::screen.width); }

void setScreenChangeHook(ScreenChangeHook hook) { core::hook = std::move(hook); }

namespace model {
ScreenSize screen() { return core::screen; }
}  // namespace model

}  // namespace platform

int GetSystemMetrics(int nIndex) {
  using namespace platform::core;
  const int scale = screenScale();
  switch (nIndex) {
    case SM_CXSCREEN:
      return screen.width;
    case SM_CYSCREEN:
      return screen.height;
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
      // Metrics are multiplied by the screen scale: at a scale of 2 the 13 pixels become 26.
      return scrollBarWidth * scale;
    case SM_CYCAPTION:
      return captionHeight * scale;
    case SM_CXBORDER:
    case SM_CYBORDER:
      return scale;
    case SM_CXICON:
    case SM_CYICON:
      return iconSize * scale;
    case SM_CXSMICON:
    case SM_CYSMICON:
      return smallIconSize * scale;
    default:
      return 0;
  }
}
