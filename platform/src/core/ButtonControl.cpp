/*
 * Holds a button's check state and image and carries out its clicks. Messages arrive in
 * handleMessage, and BM_CLICK goes on to click, which first updates the check by button type and
 * then notifies the parent. Changes of check, style or image are announced through the window's
 * handle.
 */
#include "core/ButtonControl.h"

#include "core/ChangeNotifier.h"
#include "core/WindowManager.h"
#include "device/winuser.h"
#include "platform/Model.h"

namespace platform::core {

DWORD ButtonControl::buttonType() const { return style & BS_TYPEMASK; }

bool ButtonControl::isDefaultPush() const { return buttonType() == BS_DEFPUSHBUTTON; }

bool ButtonControl::isGroupBox() const { return buttonType() == BS_GROUPBOX; }

void ButtonControl::setCheck(UINT value) {
  if (check == value) return;
  check = value;
  announceWindowChange(handle);
}

void ButtonControl::uncheckGroupRadios() {
  auto dialog = findWindow(parent);
  if (!dialog) return;
  for (HWND h : dialog->children) {
    auto other = findWindowAs<ButtonControl>(h);
    if (other && other.get() != this && other->buttonType() == BS_AUTORADIOBUTTON) other->setCheck(BST_UNCHECKED);
  }
}

std::string ButtonControl::click() {
  // The parent's handler may destroy this button while it is notified; this reference keeps the
  // object alive until click returns.
  std::shared_ptr<Window> keep = shared_from_this();
  switch (buttonType()) {
    case BS_GROUPBOX:
      return "a group box does not respond to taps";
    case BS_AUTOCHECKBOX:
      setCheck(check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED);
      break;
    case BS_AUTO3STATE:
      // Cycles unchecked 0, checked 1, indeterminate 2, then 0 again.
      setCheck((check + 1) % 3);
      break;
    case BS_AUTORADIOBUTTON:
      uncheckGroupRadios();
      setCheck(BST_CHECKED);
      break;
    default:
      break;
  }
  // Sent after the check has changed, so a parent that asks for BM_GETCHECK in its handler reads
  // the new state.
  notifyParent(BN_CLICKED);
  return {};
}

LRESULT ButtonControl::handleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case BM_GETCHECK:
      return check;
    case BM_SETCHECK:
      // A value above 2 counts as checked: 5 is stored as 1.
      setCheck(static_cast<UINT>(wParam) <= BST_INDETERMINATE ? static_cast<UINT>(wParam) : BST_CHECKED);
      return 0;
    case BM_GETSTATE:
      return check;
    case BM_SETSTYLE:
      // Replaces the low 16 bits, which hold the button type, and keeps the window style bits
      // above: 0x50010000 with 9 gives 0x50010009.
      style = (style & ~0xFFFFu) | static_cast<WORD>(wParam);
      announceWindowChange(handle);
      return 0;
    case BM_CLICK:
      click();
      return 0;
    case BM_SETIMAGE: {
      const std::uintptr_t previous = image.set(static_cast<UINT>(wParam), static_cast<std::uintptr_t>(lParam));
      announceWindowChange(handle);
      return static_cast<LRESULT>(previous);
    }
    case BM_GETIMAGE:
      return static_cast<LRESULT>(image.get(static_cast<UINT>(wParam)));
    default:
      return defaultHandling(msg, wParam, lParam);
  }
}

void ButtonControl::describe(ControlView& view) const {
  view.checked = check == BST_CHECKED;
  view.image = image.handle();
  view.imageType = image.type();
}

}  // namespace platform::core
