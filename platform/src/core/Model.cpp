/*
 * Builds snapshots of windows and controls as plain view structures. Handles are resolved through
 * findWindow each time, and one that no longer resolves is left out. The view of a top-level
 * window holds the views of its children, in the order of its children list.
 */
#include "platform/Model.h"

#include "core/DialogWindow.h"
#include "core/Gdi.h"
#include "core/WindowManager.h"
#include "device/winuser.h"

namespace platform::model {
namespace {

ControlView describeControl(const core::Window& c) {
  ControlView v;
  v.handle = c.handle;
  v.id = c.id;
  v.className = c.className;
  v.style = c.style;
  v.text = c.text;
  v.rect = c.rect;
  v.visible = c.visible;
  v.enabled = c.enabled;
  v.focused = core::focusWindow() == c.handle;
  // Comes last, so that each kind of control adds its details to a view whose common fields are
  // filled.
  c.describe(v);
  return v;
}

WindowView describeWindow(const core::Window& w) {
  WindowView v;
  v.handle = w.handle;
  v.className = w.className;
  v.title = w.text;
  v.visible = w.visible;
  v.enabled = w.enabled;
  v.owner = w.owner;
  v.rect = w.rect;
  // The whole rectangle moved to the origin: 10, 20, 110, 70 becomes 0, 0, 100, 50.
  v.clientRect = {0, 0, w.rect.right - w.rect.left, w.rect.bottom - w.rect.top};
  if (auto* d = dynamic_cast<const core::DialogWindow*>(&w)) {
    // A dialog that has ended but still exists no longer counts as modal.
    v.modal = d->modal && !d->ended;
    v.templateId = d->templateId;
  }
  for (HWND h : w.children) {
    if (auto c = core::findWindow(h)) v.controls.push_back(describeControl(*c));
  }
  return v;
}

}  // namespace

std::vector<WindowView> windows() {
  std::vector<WindowView> out;
  for (HWND h : core::topLevelWindows()) {
    if (auto w = core::findWindow(h)) out.push_back(describeWindow(*w));
  }
  return out;
}

std::optional<WindowView> window(HWND handle) {
  auto w = core::findWindow(handle);
  if (!w || !w->isTopLevel()) return std::nullopt;
  return describeWindow(*w);
}

HWND foreground() { return core::foregroundWindow(); }

ObjectCounts objectCounts() {
  ObjectCounts counts;
  counts.windows = core::liveWindowCount();
  core::countObjects(counts);
  return counts;
}

}  // namespace platform::model
