#include "core/ListBoxControl.h"

#include <algorithm>

#include "core/ChangeNotifier.h"
#include "device/winuser.h"
#include "platform/Model.h"

namespace platform::core {

int ListBoxControl::visibleLines() const {
  const int height = rect.bottom - rect.top;
  return std::max(1, height / std::max(1, itemHeight_));
}

void ListBoxControl::keepTopValid() {
  const int maxTop = std::max(0, lines.count() - visibleLines());
  top_ = std::clamp(top_, 0, maxTop);
}

void ListBoxControl::scrollIntoView(int index) {
  if (!lines.valid(index)) return;
  if (index < top_) top_ = index;
  if (index >= top_ + visibleLines()) top_ = index - visibleLines() + 1;
  keepTopValid();
}

LRESULT ListBoxControl::setSelection(int index) {
  const bool ok = lines.select(index);
  if (ok) scrollIntoView(index);
  announceWindowChange(handle);
  return ok ? index : LB_ERR;
}

bool ListBoxControl::userSelect(int index) {
  if (!lines.valid(index)) return false;
  std::shared_ptr<Window> keep = shared_from_this();
  setSelection(index);
  if (style & LBS_NOTIFY) notifyParent(LBN_SELCHANGE);
  return true;
}

void ListBoxControl::moveSelection(int delta) {
  if (lines.count() == 0) return;
  const int from = lines.selected();
  const int to = from < 0 ? 0 : std::clamp(from + delta, 0, lines.count() - 1);
  if (to != from) userSelect(to);
}

LRESULT ListBoxControl::onAdd(std::u16string line) {
  const int at = lines.add(std::move(line));
  announceWindowChange(handle);
  return at;
}

LRESULT ListBoxControl::onInsert(int index, std::u16string line) {
  const int at = lines.insert(index, std::move(line));
  if (at < 0) return LB_ERR;
  announceWindowChange(handle);
  return at;
}

LRESULT ListBoxControl::onDelete(int index) {
  const int left = lines.remove(index);
  if (left < 0) return LB_ERR;
  keepTopValid();
  announceWindowChange(handle);
  return left;
}

LRESULT ListBoxControl::handleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  const int index = static_cast<int>(static_cast<INT_PTR>(wParam));
  const auto lineText = [&] { return std::u16string(terminated(reinterpret_cast<LPCWSTR>(lParam))); };
  switch (msg) {
    case LB_ADDSTRING:
      return onAdd(lineText());
    case LB_INSERTSTRING:
      return onInsert(index, lineText());
    case LB_DELETESTRING:
      return onDelete(index);
    case LB_RESETCONTENT:
      lines.clear();
      top_ = 0;
      announceWindowChange(handle);
      return 0;
    case LB_SETCURSEL:
      return setSelection(index);
    case LB_GETCURSEL:
      return lines.selected() >= 0 ? lines.selected() : LB_ERR;
    case LB_GETCOUNT:
      return lines.count();
    case LB_GETTEXTLEN:
      return lines.valid(index) ? static_cast<LRESULT>(lines.at(index).text.size()) : LB_ERR;
    case LB_GETTEXT:
      // The caller's buffer holds the line's length and a terminator, as on the device.
      return lines.copyLine(index, reinterpret_cast<LPWSTR>(lParam));
    case LB_SETITEMDATA:
      return lines.setData(index, lParam) ? LB_OKAY : LB_ERR;
    case LB_GETITEMDATA:
      return lines.valid(index) ? lines.at(index).data : LB_ERR;
    case LB_FINDSTRING:
      return lines.findPrefix(index, terminated(reinterpret_cast<LPCWSTR>(lParam)));
    case LB_FINDSTRINGEXACT:
      return lines.findExact(index, terminated(reinterpret_cast<LPCWSTR>(lParam)));
    case LB_SELECTSTRING: {
      const int found = lines.findPrefix(index, terminated(reinterpret_cast<LPCWSTR>(lParam)));
      return found >= 0 ? setSelection(found) : LB_ERR;
    }
    case LB_GETTOPINDEX:
      return top_;
    case LB_SETTOPINDEX:
      if (!lines.valid(index)) return LB_ERR;
      top_ = index;
      keepTopValid();
      announceWindowChange(handle);
      return LB_OKAY;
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
}

}  // namespace platform::core
