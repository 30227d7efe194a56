/*
 * Runs a drop-down list whose window text follows its selected line. Messages it has in common
 * with other line controls are tried first, through the table of combo message numbers, and the
 * rest are handled here. A program's selection and a person's choice both end in setSelection;
 * only the person's choice also notifies the parent.
 */
#include "core/ComboBoxControl.h"

#include "core/ChangeNotifier.h"
#include "device/winuser.h"
#include "platform/Model.h"

namespace platform::core {
namespace {

constexpr LineMessages comboMessages{CB_ADDSTRING,    CB_INSERTSTRING, CB_DELETESTRING, CB_GETCOUNT,
                                     CB_GETLBTEXTLEN, CB_GETLBTEXT,    CB_SETITEMDATA,  CB_GETITEMDATA,
                                     CB_FINDSTRING,   CB_FINDSTRINGEXACT};

}  // namespace

std::u16string ComboBoxControl::shownText() const {
  return lines.valid(lines.selected()) ? lines.at(lines.selected()).text : std::u16string();
}

LRESULT ComboBoxControl::setSelection(int index) {
  // The text is refreshed and the change announced even when the index is refused, so the text
  // matches whatever selection is left.
  const bool ok = lines.select(index);
  text = shownText();
  announceWindowChange(handle);
  return ok ? index : CB_ERR;
}

LRESULT ComboBoxControl::selectString(int start, LPARAM text) {
  const int found = lines.findPrefix(start, terminated(reinterpret_cast<LPCWSTR>(text)));
  return found >= 0 ? setSelection(found) : CB_ERR;
}

void ComboBoxControl::resetContent() {
  lines.clear();
  text.clear();
  announceWindowChange(handle);
}

bool ComboBoxControl::userSelect(int index) {
  if (!lines.valid(index)) return false;
  // The parent's handler may destroy this control during the notification; this reference keeps
  // the object alive until the return.
  std::shared_ptr<Window> keep = shared_from_this();
  setSelection(index);
  notifyParent(CBN_SELCHANGE);
  return true;
}

LRESULT ComboBoxControl::handleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (auto shared = handleLineMessage(comboMessages, msg, wParam, lParam)) return *shared;
  // WPARAM is unsigned, so an index of -1 arrives as a huge value; the signed cast makes it -1
  // again.
  const int index = static_cast<int>(static_cast<INT_PTR>(wParam));
  switch (msg) {
    case CB_RESETCONTENT:
      resetContent();
      return CB_OKAY;
    case CB_SETCURSEL:
      return setSelection(index);
    case CB_GETCURSEL:
      return lines.selected() >= 0 ? lines.selected() : CB_ERR;
    case CB_SELECTSTRING:
      return selectString(index, lParam);
    case CB_SHOWDROPDOWN:
      return TRUE;
    case WM_SETTEXT:
      // The text of a drop-down list is always its selected line.
      return FALSE;
    default:
      return defaultHandling(msg, wParam, lParam);
  }
}

void ComboBoxControl::describe(ControlView& view) const {
  view.items = lines.texts();
  view.selected = lines.selected();
}

}  // namespace platform::core
