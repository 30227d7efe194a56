#include "core/ComboBoxControl.h"

#include <algorithm>

#include "core/ChangeNotifier.h"
#include "device/winuser.h"
#include "platform/Model.h"

namespace platform::core {

std::u16string ComboBoxControl::shownText() const {
  return lines.valid(lines.selected()) ? lines.at(lines.selected()).text : std::u16string();
}

LRESULT ComboBoxControl::setSelection(int index) {
  const bool ok = lines.select(index);
  text = shownText();
  announceWindowChange(handle);
  return ok ? index : CB_ERR;
}

bool ComboBoxControl::userSelect(int index) {
  if (!lines.valid(index)) return false;
  std::shared_ptr<Window> keep = shared_from_this();
  setSelection(index);
  notifyParent(CBN_SELCHANGE);
  return true;
}

void ComboBoxControl::moveSelection(int delta) {
  if (lines.count() == 0) return;
  const int from = lines.selected();
  const int to = from < 0 ? 0 : std::clamp(from + delta, 0, lines.count() - 1);
  if (to != from) userSelect(to);
}

LRESULT ComboBoxControl::onAdd(std::u16string line) {
  const int at = lines.add(std::move(line));
  announceWindowChange(handle);
  return at;
}

LRESULT ComboBoxControl::onInsert(int index, std::u16string line) {
  const int at = lines.insert(index, std::move(line));
  if (at < 0) return CB_ERR;
  announceWindowChange(handle);
  return at;
}

LRESULT ComboBoxControl::onDelete(int index) {
  const int left = lines.remove(index);
  if (left < 0) return CB_ERR;
  text = shownText();
  announceWindowChange(handle);
  return left;
}

LRESULT ComboBoxControl::handleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  const int index = static_cast<int>(static_cast<INT_PTR>(wParam));
  const auto lineText = [&] { return std::u16string(terminated(reinterpret_cast<LPCWSTR>(lParam))); };
  switch (msg) {
    case CB_ADDSTRING:
      return onAdd(lineText());
    case CB_INSERTSTRING:
      return onInsert(index, lineText());
    case CB_DELETESTRING:
      return onDelete(index);
    case CB_RESETCONTENT:
      lines.clear();
      text.clear();
      announceWindowChange(handle);
      return CB_OKAY;
    case CB_SETCURSEL:
      return setSelection(index);
    case CB_GETCURSEL:
      return lines.selected() >= 0 ? lines.selected() : CB_ERR;
    case CB_GETCOUNT:
      return lines.count();
    case CB_GETLBTEXTLEN:
      return lines.valid(index) ? static_cast<LRESULT>(lines.at(index).text.size()) : CB_ERR;
    case CB_GETLBTEXT:
      // The caller's buffer holds the line's length and a terminator, as on the device.
      return lines.copyLine(index, reinterpret_cast<LPWSTR>(lParam));
    case CB_SETITEMDATA:
      return lines.setData(index, lParam) ? CB_OKAY : CB_ERR;
    case CB_GETITEMDATA:
      return lines.valid(index) ? lines.at(index).data : CB_ERR;
    case CB_FINDSTRING:
      return lines.findPrefix(index, terminated(reinterpret_cast<LPCWSTR>(lParam)));
    case CB_FINDSTRINGEXACT:
      return lines.findExact(index, terminated(reinterpret_cast<LPCWSTR>(lParam)));
    case CB_SELECTSTRING: {
      const int found = lines.findPrefix(index, terminated(reinterpret_cast<LPCWSTR>(lParam)));
      return found >= 0 ? setSelection(found) : CB_ERR;
    }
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
