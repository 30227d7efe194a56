/*
 * Adds selection, scrolling and horizontal extent to the shared line handling. A message is
 * offered first to the shared handler, then to the switch here, and last to the default handling.
 * Selecting a line scrolls it into view, and the first shown line is pulled back into range after
 * scrolling or removal. A person's choice can notify the parent; a selection made by message does
 * not.
 */
#include "core/ListBoxControl.h"

#include <algorithm>

#include "core/ChangeNotifier.h"
#include "device/winuser.h"
#include "platform/Model.h"

namespace platform::core {
namespace {

constexpr LineMessages listMessages{LB_ADDSTRING,   LB_INSERTSTRING, LB_DELETESTRING, LB_GETCOUNT,
                                    LB_GETTEXTLEN,  LB_GETTEXT,      LB_SETITEMDATA,  LB_GETITEMDATA,
                                    LB_FINDSTRING,  LB_FINDSTRINGEXACT};

}  // namespace

int ListBoxControl::visibleLines() const {
  // Only whole lines count: height 50 with 12 per line gives 4. The two max calls keep the divisor
  // above 0 and the result at 1 or more.
  const int height = rect.bottom - rect.top;
  return std::max(1, height / std::max(1, itemHeight_));
}

void ListBoxControl::keepTopValid() {
  // 10 lines with 4 visible allow a top of at most 6; a list that fits stays at 0.
  const int maxTop = std::max(0, lines.count() - visibleLines());
  top_ = std::clamp(top_, 0, maxTop);
}

void ListBoxControl::scrollIntoView(int index) {
  if (!lines.valid(index)) return;
  if (index < top_) top_ = index;
  // With 4 visible lines and top 0, index 9 gives top 6, which makes it the last line shown.
  if (index >= top_ + visibleLines()) top_ = index - visibleLines() + 1;
  keepTopValid();
}

LRESULT ListBoxControl::setSelection(int index) {
  const bool ok = lines.select(index);
  if (ok) scrollIntoView(index);
  // Announced on failure too, because a bad index has cleared the selection.
  announceWindowChange(handle);
  return ok ? index : LB_ERR;
}

LRESULT ListBoxControl::setTopIndex(int index) {
  if (!lines.valid(index)) return LB_ERR;
  top_ = index;
  keepTopValid();
  announceWindowChange(handle);
  return LB_OKAY;
}

LRESULT ListBoxControl::selectString(int start, LPARAM text) {
  const int found = lines.findPrefix(start, terminated(reinterpret_cast<LPCWSTR>(text)));
  return found >= 0 ? setSelection(found) : LB_ERR;
}

void ListBoxControl::resetContent() {
  lines.clear();
  top_ = 0;
  announceWindowChange(handle);
}

bool ListBoxControl::userSelect(int index) {
  if (!lines.valid(index)) return false;
  // The parent's handler may destroy this window; the extra reference keeps the object alive until
  // this call returns.
  std::shared_ptr<Window> keep = shared_from_this();
  setSelection(index);
  if (style & LBS_NOTIFY) notifyParent(LBN_SELCHANGE);
  return true;
}

LRESULT ListBoxControl::handleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (auto shared = handleLineMessage(listMessages, msg, wParam, lParam)) return *shared;
  const int index = static_cast<int>(static_cast<INT_PTR>(wParam));
  switch (msg) {
    case LB_RESETCONTENT:
      resetContent();
      return 0;
    case LB_SETCURSEL:
      return setSelection(index);
    case LB_GETCURSEL:
      return lines.selected() >= 0 ? lines.selected() : LB_ERR;
    case LB_SELECTSTRING:
      return selectString(index, lParam);
    case LB_GETTOPINDEX:
      return top_;
    case LB_SETTOPINDEX:
      return setTopIndex(index);
    case LB_SETHORIZONTALEXTENT:
      horizontalExtent_ = std::max(0, index);
      return 0;
    case LB_GETHORIZONTALEXTENT:
      return horizontalExtent_;
    case LB_GETITEMHEIGHT:
      return itemHeight_;
    default:
      return defaultHandling(msg, wParam, lParam);
  }
}

void ListBoxControl::describe(ControlView& view) const {
  view.items = lines.texts();
  view.selected = lines.selected();
  view.topIndex = top_;
  view.itemHeight = itemHeight_;
  view.horizontalExtent = horizontalExtent_;
}

}  // namespace platform::core
