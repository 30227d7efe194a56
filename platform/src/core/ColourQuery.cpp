#include "platform/Input.h"

#include "core/Gdi.h"
#include "core/Window.h"
#include "core/WindowManager.h"
#include "device/wingdi.h"
#include "device/winuser.h"
#include "platform/Model.h"

namespace platform {
namespace {

struct ColourMessage {
  UINT message;
  core::WindowKind controlKind;
};

constexpr ColourMessage colourMessages[] = {
    {WM_CTLCOLORDLG, core::WindowKind::dialog},
    {WM_CTLCOLORSTATIC, core::WindowKind::staticText},
    {WM_CTLCOLORBTN, core::WindowKind::button},
};

HWND controlOfKind(const core::Window& dialog, core::WindowKind kind) {
  for (HWND h : dialog.children) {
    auto c = core::findWindow(h);
    if (c && c->kind == kind) return h;
  }
  return dialog.handle;
}

}  // namespace

std::vector<ColourAnswer> queryColours(HWND dialog) {
  std::vector<ColourAnswer> out;
  auto d = core::findWindow(dialog);
  if (!d) return out;
  for (const ColourMessage& m : colourMessages) {
    HDC dc = core::createDeviceContext();
    HWND control = controlOfKind(*d, m.controlKind);
    const LRESULT brush = SendMessage(dialog, m.message, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(control));
    ColourAnswer a;
    a.message = m.message;
    a.textColour = GetTextColor(dc);
    a.backgroundMode = GetBkMode(dc);
    a.backgroundColour = GetBkColor(dc);
    if (auto colour = model::brushColour(reinterpret_cast<HBRUSH>(brush))) {
      a.answered = true;
      a.brushColour = *colour;
    }
    core::destroyDeviceContext(dc);
    out.push_back(a);
  }
  return out;
}

}  // namespace platform
