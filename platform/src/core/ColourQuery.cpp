/*
 * Finds out which colours a dialog wants by sending it colour messages and recording what it
 * leaves in a new device context, plus the colour of the brush it returns. One query sends a
 * dialog a fixed set of messages; the other picks the message that suits a single control and
 * sends it to that control's parent.
 */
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

// Takes the first child of the kind in child order. The dialog's own handle stands in when no
// child matches.
HWND controlOfKind(const core::Window& dialog, core::WindowKind kind) {
  for (HWND h : dialog.children) {
    auto c = core::findWindow(h);
    if (c && c->kind == kind) return h;
  }
  return dialog.handle;
}

// Sends one colour message with a fresh device context and reads back what the dialog left.
ColourAnswer ask(HWND dialog, UINT message, HWND control) {
  HDC dc = core::createDeviceContext();
  const LRESULT brush = SendMessage(dialog, message, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(control));
  ColourAnswer a;
  a.message = message;
  a.textColour = GetTextColor(dc);
  a.backgroundMode = GetBkMode(dc);
  a.backgroundColour = GetBkColor(dc);
  // Only a brush with a known colour counts as an answer; the text and background values are
  // filled in either way.
  if (auto colour = model::brushColour(reinterpret_cast<HBRUSH>(brush))) {
    a.answered = true;
    a.brushColour = *colour;
  }
  core::destroyDeviceContext(dc);
  return a;
}

UINT messageForControl(const core::Window& c) {
  switch (c.kind) {
    case core::WindowKind::staticText:
      return WM_CTLCOLORSTATIC;
    case core::WindowKind::edit:
      return (c.style & ES_READONLY) || !c.enabled ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT;
    case core::WindowKind::listBox:
    case core::WindowKind::comboBox:
      return WM_CTLCOLORLISTBOX;
    case core::WindowKind::button: {
      const DWORD type = c.style & BS_TYPEMASK;
      // Only push, default push and owner-drawn buttons ask as buttons. A check box, radio button
      // or group box asks as a static.
      const bool pushed = type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON || type == BS_OWNERDRAW;
      return pushed && !(c.style & BS_PUSHLIKE) ? WM_CTLCOLORBTN : WM_CTLCOLORSTATIC;
    }
    default:
      return WM_CTLCOLORSTATIC;
  }
}

}  // namespace

std::vector<ColourAnswer> queryColours(HWND dialog) {
  std::vector<ColourAnswer> out;
  auto d = core::findWindow(dialog);
  if (!d) return out;
  for (const ColourMessage& m : colourMessages) out.push_back(ask(dialog, m.message, controlOfKind(*d, m.controlKind)));
  return out;
}

std::optional<ColourAnswer> queryControlColour(HWND control) {
  auto c = core::findWindow(control);
  // The parent receives the message, so it must still be a live window.
  if (!c || !c->isControl() || !c->parent || !core::findWindow(c->parent)) return std::nullopt;
  return ask(c->parent, messageForControl(*c), control);
}

}  // namespace platform
