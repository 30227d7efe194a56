/*
 * Answers the messages that list and combo boxes share by comparing msg with the numbers the
 * caller passes in and working on lines. Adding, inserting and removing are announced once done. A
 * message that matches no number yields nullopt, so that the derived control can go on with it.
 */
#include "core/LineControl.h"

#include <algorithm>

#include "core/ChangeNotifier.h"

namespace platform::core {
namespace {

constexpr LRESULT noLine = -1;  // LB_ERR and CB_ERR alike

}  // namespace

void LineControl::moveSelection(int delta) {
  if (lines.count() == 0) return;
  const int from = lines.selected();
  const int to = from < 0 ? 0 : std::clamp(from + delta, 0, lines.count() - 1);
  if (to != from) userSelect(to);
}

std::optional<LRESULT> LineControl::handleLineMessage(const LineMessages& n, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Through INT_PTR, so that a -1 sent in wParam comes out as -1 again.
  const int index = static_cast<int>(static_cast<INT_PTR>(wParam));
  // Only the messages that carry a text have one in lParam.
  const auto textParam = [lParam] { return terminated(reinterpret_cast<LPCWSTR>(lParam)); };
  if (msg == n.add) {
    const int at = lines.add(std::u16string(textParam()));
    announceWindowChange(handle);
    return at;
  }
  if (msg == n.insert) {
    const int at = lines.insert(index, std::u16string(textParam()));
    if (at < 0) return noLine;
    announceWindowChange(handle);
    return at;
  }
  if (msg == n.remove) {
    const int left = lines.remove(index);
    if (left < 0) return noLine;
    // Runs before the announcement, so that the control has already corrected state that depends
    // on the count, such as its scroll position.
    linesRemoved();
    announceWindowChange(handle);
    return left;
  }
  if (msg == n.count) return lines.count();
  if (msg == n.textLength) return lines.valid(index) ? static_cast<LRESULT>(lines.at(index).text.size()) : noLine;
  // The caller's buffer holds the line's length and a terminator, as on the device.
  if (msg == n.text) return lines.copyLine(index, reinterpret_cast<LPWSTR>(lParam));
  if (msg == n.setData) return lines.setData(index, lParam) ? 0 : noLine;
  if (msg == n.getData) return lines.valid(index) ? lines.at(index).data : noLine;
  if (msg == n.find) return lines.findPrefix(index, textParam());
  if (msg == n.findExact) return lines.findExact(index, textParam());
  return std::nullopt;
}

}  // namespace platform::core
