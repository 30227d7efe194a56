/*
 * Passes a dialog's messages to its dialog procedure and supplies the default behaviour for those
 * the procedure leaves unhandled. It also searches the children, in their stored order, for the
 * default button and the tab stops that focus handling needs.
 */
#include "core/DialogWindow.h"

#include <algorithm>
#include <vector>

#include "core/ButtonControl.h"
#include "core/WindowManager.h"

namespace platform::core {
namespace {

// The colour messages are numbered consecutively, so a range test covers them.
bool isColourMessage(UINT msg) { return msg >= WM_CTLCOLORMSGBOX && msg <= WM_CTLCOLORSTATIC; }

// Messages whose answer the dialog procedure returns itself (a brush; whether to set the
// focus) rather than through DWL_MSGRESULT.
bool answeredDirectly(UINT msg) { return isColourMessage(msg) || msg == WM_INITDIALOG; }

}  // namespace

HWND DialogWindow::defaultButton() const {
  for (HWND h : children) {
    auto b = findWindowAs<ButtonControl>(h);
    if (b && b->isDefaultPush()) return h;
  }
  return nullptr;
}

HWND DialogWindow::firstTabStop() const {
  for (HWND h : children) {
    auto c = findWindow(h);
    if (c && c->visible && c->enabled && (c->style & WS_TABSTOP)) return h;
  }
  return nullptr;
}

HWND DialogWindow::nextTabStop(HWND from, bool back) const {
  std::vector<HWND> stops;
  for (HWND h : children) {
    auto c = findWindow(h);
    if (c && c->visible && c->enabled && (c->style & WS_TABSTOP)) stops.push_back(h);
  }
  if (stops.empty()) return nullptr;
  const auto at = std::find(stops.begin(), stops.end(), from);
  if (at == stops.end()) return back ? stops.back() : stops.front();
  const std::size_t i = static_cast<std::size_t>(at - stops.begin());
  // Going back adds the count less one instead of subtracting 1, so the unsigned index cannot drop
  // below zero. With 3 stops, back from index 0 gives (0 + 2) % 3 = 2.
  return stops[(i + (back ? stops.size() - 1 : 1)) % stops.size()];
}

LRESULT DialogWindow::handleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (!proc) return dialogDefault(msg, wParam, lParam);
  // The procedure may destroy the dialog; its result stays readable.
  std::shared_ptr<Window> keep = shared_from_this();
  const INT_PTR answer = proc(handle, msg, wParam, lParam);
  if (answeredDirectly(msg)) return answer;
  // For the others the answer says whether the message was handled.
  if (answer) return messageResult;
  return dialogDefault(msg, wParam, lParam);
}

LRESULT DialogWindow::dialogDefault(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_CLOSE: {
      HWND cancel = nullptr;
      for (HWND h : children) {
        auto c = findWindow(h);
        if (c && c->id == IDCANCEL) cancel = h;
      }
      // Closing is turned into a press of Cancel, so the procedure decides what it means; nothing
      // is destroyed here. The command is sent even when no control has IDCANCEL, with a null
      // handle as its source.
      SendMessage(handle, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(cancel));
      return 0;
    }
    case DM_GETDEFID: {
      auto b = findWindow(defaultButton());
      // The low word is the button's identifier and the high word the flag, so 0 means there is no
      // default button.
      return b ? MAKELONG(static_cast<WORD>(b->id), DC_HASDEFID) : 0;
    }
    default:
      return defaultHandling(msg, wParam, lParam);
  }
}

}  // namespace platform::core
