/*
 * Gives the layout tests a module with their own templates and a dialog to lay out. module
 * registers the resources at its first call and shares the handle with testDialogProc through
 * dialogModule, since the procedure has no access to the fixture. createDialog makes the dialog,
 * control gives a control's actual state and pixels the rectangle to expect.
 */
#include "LayoutDevice.h"

#include "dialogbase/LayoutTemplates.h"
#include "device/winuser.h"

namespace {

HINSTANCE dialogModule = nullptr;

// Lays the dialog out as every dialog of the program does on WM_SIZE; its template id comes
// from the device's model.
INT_PTR testDialogProc(HWND dialog, UINT message, WPARAM, LPARAM) {
  if (message != WM_SIZE) return FALSE;
  const auto view = platform::model::window(dialog);
  if (view && view->templateId >= 0) layoutForScreen(dialogModule, dialog, static_cast<WORD>(view->templateId));
  return 0;
}

}  // namespace

void LayoutDevice::TearDown() {
  // The base runs first, so a WM_SIZE arriving during its teardown still finds the module.
  CoreTest::TearDown();
  dialogModule = nullptr;
}

HINSTANCE LayoutDevice::module() {
  if (!instance_) instance_ = dialogModule = platform::registerModule(resources);
  return instance_;
}

HWND LayoutDevice::createDialog(WORD id) {
  return CreateDialogParam(module(), MAKEINTRESOURCE(id), nullptr, testDialogProc, 0);
}

platform::ControlView LayoutDevice::control(HWND dialog, int id) const {
  const HWND handle = GetDlgItem(dialog, id);
  const auto view = platform::model::window(dialog);
  if (view && handle)
    for (const auto& c : view->controls)
      if (c.handle == handle) return c;
  // A missing control fails the test without stopping it; the caller goes on with an empty view.
  ADD_FAILURE() << "no control " << id;
  return {};
}

RECT LayoutDevice::pixels(HWND dialog, short x, short y, short cx, short cy) const {
  // MapDialogRect maps corners, not sizes: 5, 30, 100, 12 goes in as 5, 30, 105, 42.
  RECT r{x, y, x + cx, y + cy};
  EXPECT_TRUE(MapDialogRect(dialog, &r));
  return RECT{r.left, r.top, r.right, r.bottom};
}

bool operator==(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

void PrintTo(const RECT& r, std::ostream* out) {
  *out << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}

platform::DialogTemplateBuilder dialogTemplate() {
  platform::DialogTemplateBuilder b;
  b.style(WS_POPUP | WS_VISIBLE).rect(0, 0, 120, 160).title(u"Test").font(9, u"Sans");
  return b;
}
