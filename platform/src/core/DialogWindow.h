#pragma once
// A dialog: a top-level window made from a template, run by its dialog procedure.

#include "core/DialogUnits.h"
#include "core/Window.h"
#include "device/winuser.h"

namespace platform::core {

class DialogWindow : public Window {
 public:
  DialogWindow() : Window(WindowKind::dialog) { className = "dialog"; }

  LRESULT handleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;

  // The first default push button, or null.
  HWND defaultButton() const;
  // The first visible, enabled control with WS_TABSTOP, or null.
  HWND firstTabStop() const;
  // The next (or, back, the previous) such control after from in template order, around the
  // end; the first (or last) when from is none of them; null when there is none.
  HWND nextTabStop(HWND from, bool back) const;

  DLGPROC proc = nullptr;
  HINSTANCE module = nullptr;
  BaseUnits units{1, 1};
  int templateId = -1;
  bool modal = false;   // its modal loop runs
  bool ended = false;   // EndDialog was called
  INT_PTR result = 0;
  LONG messageResult = 0;  // DWL_MSGRESULT
  LONG user = 0;           // DWL_USER

 private:
  LRESULT dialogDefault(UINT msg, WPARAM wParam, LPARAM lParam);
};

}  // namespace platform::core
