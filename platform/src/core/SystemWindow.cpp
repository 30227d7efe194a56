/*
 * Creates and destroys top-level windows whose messages go to a handler supplied by the caller.
 * The window's fields are filled in before it enters the table, and its creation is announced only
 * once it has a handle.
 */
#include "platform/SystemWindows.h"

#include "core/ChangeNotifier.h"
#include "core/Window.h"
#include "core/WindowManager.h"
#include "device/winuser.h"

namespace platform::core {
namespace {

class SystemWindow : public Window {
 public:
  explicit SystemWindow(WindowHandler handler) : Window(WindowKind::system), handler_(std::move(handler)) {}

  LRESULT handleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override {
    // Stops WM_CLOSE before it reaches the handler or the default handling, which would call
    // DestroyWindow.
    if (msg == WM_CLOSE && keptFromPrograms) return 0;
    if (!handler_) return defaultHandling(msg, wParam, lParam);
    // The handler may destroy this window; keep the handler alive for the call.
    WindowHandler handler = handler_;
    return handler(handle, msg, wParam, lParam);
  }

 private:
  WindowHandler handler_;
};

}  // namespace
}  // namespace platform::core

namespace platform {

HWND createSystemWindow(SystemWindowParams params) {
  if (params.owner && !core::findWindow(params.owner)) return nullptr;
  auto w = std::make_shared<core::SystemWindow>(std::move(params.handler));
  w->className = std::move(params.className);
  w->text = std::move(params.title);
  // An owner that is a control is replaced by its top-level window.
  w->owner = params.owner ? core::topLevelOf(params.owner) : nullptr;
  w->visible = params.visible;
  w->rect = params.rect;
  w->keptFromPrograms = params.keptFromPrograms;
  HWND h = core::addWindow(w);
  if (!h) return nullptr;
  core::announce({ChangeKind::windowCreated, h, nullptr});
  return h;
}

bool destroySystemWindow(HWND window) {
  auto w = core::findWindow(window);
  // Goes to core::destroyWindow and so passes by the keptFromPrograms test in DestroyWindow; a
  // kept window can still be removed here.
  if (!w || w->kind != core::WindowKind::system) return false;
  return core::destroyWindow(window);
}

}  // namespace platform
