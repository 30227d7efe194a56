/*
 * Implements the device's window calls on top of the window table. Where a call can reach other
 * processes, a handle from elsewhere goes to the remote window provider, if one is set, and a
 * local one is looked up in the table. Calls that take a handle but have no remote branch find no
 * window for a foreign one and return their failure value. Changes are stored in the window before
 * they are announced or sent as messages, since the receivers may call back into these functions.
 */
#include "device/winuser.h"

#include <algorithm>
#include <string>

#include "core/ChangeNotifier.h"
#include "core/DialogWindow.h"
#include "core/MessagePump.h"
#include "core/WindowManager.h"
#include "device/winbase.h"
#include "platform/RemoteWindows.h"
#include "platform/Utf.h"

using namespace platform::core;

namespace {

// Null means either a null or local handle or that no provider is set, so callers that must tell
// these apart test isRemote first.
platform::RemoteWindowProvider* remoteFor(HWND h) {
  if (!h || isLocalHandle(h)) return nullptr;
  return platform::remoteWindowProvider();
}

bool isRemote(HWND h) { return h && !isLocalHandle(h); }

void sendSize(HWND h) {
  // Looked up by handle, because an announcement or handler that ran earlier may have destroyed
  // the window.
  auto w = findWindow(h);
  if (!w) return;
  SendMessage(h, WM_SIZE, SIZE_RESTORED,
              MAKELPARAM(static_cast<WORD>(w->rect.right - w->rect.left), static_cast<WORD>(w->rect.bottom - w->rect.top)));
}

// Whether a show command also brings the window to the front and makes it the foreground.
bool activates(int command) {
  return command == SW_SHOW || command == SW_SHOWNORMAL || command == SW_SHOWMAXIMIZED || command == SW_RESTORE;
}

bool equalNoCaseAscii(std::string_view a, std::string_view b) {
  // Texts of different length compare unequal. The casts matter because tolower is undefined for
  // negative char values, which bytes above 0x7F can be.
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
  });
}

}  // namespace

LRESULT SendMessage(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // A foreign handle without a provider falls through to deliver, which finds no window and
  // returns 0.
  if (auto* remote = remoteFor(hWnd)) {
    const std::optional<LRESULT> answer = remote->sendMessage(hWnd, msg, wParam, lParam);
    if (answer) platform::countMessageAnsweredElsewhere();
    return answer.value_or(0);
  }
  return deliver(hWnd, msg, wParam, lParam);
}

BOOL PostMessage(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (isRemote(hWnd)) {
    auto* remote = remoteFor(hWnd);
    return remote && remote->postMessage(hWnd, msg, wParam, lParam) ? TRUE : FALSE;
  }
  // A null handle is let through and queued without a window; any other must name a live one.
  if (hWnd && !findWindow(hWnd)) return FALSE;
  postToQueue({hWnd, msg, wParam, lParam});
  return TRUE;
}

BOOL DestroyWindow(HWND hWnd) {
  auto w = findWindow(hWnd);
  // The refusal sits here and not in destroyWindow, so destroySystemWindow can still remove such a
  // window.
  if (w && w->keptFromPrograms) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  return destroyWindow(hWnd) ? TRUE : FALSE;
}

BOOL ShowWindow(HWND hWnd, int nCmdShow) {
  if (isRemote(hWnd)) {
    auto* remote = remoteFor(hWnd);
    return remote && remote->showWindow(hWnd, nCmdShow) ? TRUE : FALSE;
  }
  auto w = findWindow(hWnd);
  if (!w) return FALSE;
  // The result is the earlier visibility, not success, so it is read before the change.
  const bool wasVisible = w->visible;
  const bool show = nCmdShow != SW_HIDE;
  if (w->visible != show) {
    w->visible = show;
    announceWindowChange(hWnd);
  }
  // Runs even if the visibility stayed the same, so SW_SHOW on a visible window still brings it to
  // the front.
  if (w->isTopLevel()) {
    if (!show) {
      dropForeground(hWnd);
    } else if (activates(nCmdShow)) {
      // The window that gets the foreground can be a dialog owned by this one, when this one is
      // disabled.
      setForeground(raiseForActivation(hWnd));
    }
  }
  return wasVisible ? TRUE : FALSE;
}

BOOL SetForegroundWindow(HWND hWnd) {
  if (isRemote(hWnd)) {
    auto* remote = remoteFor(hWnd);
    return remote && remote->setForegroundWindow(hWnd) ? TRUE : FALSE;
  }
  HWND top = topLevelOf(hWnd);
  if (!top) return FALSE;
  setForeground(raiseForActivation(top));
  return TRUE;
}

HWND GetForegroundWindow() { return foregroundWindow(); }

BOOL IsWindow(HWND hWnd) {
  if (isRemote(hWnd)) {
    auto* remote = remoteFor(hWnd);
    return remote && remote->isWindow(hWnd) ? TRUE : FALSE;
  }
  return findWindow(hWnd) ? TRUE : FALSE;
}

BOOL IsWindowVisible(HWND hWnd) {
  if (isRemote(hWnd)) {
    auto* remote = remoteFor(hWnd);
    return remote && remote->isWindowVisible(hWnd) ? TRUE : FALSE;
  }
  // Visible only when its parents are too, as on the device.
  for (auto w = findWindow(hWnd); w; w = findWindow(w->parent)) {
    if (!w->visible) return FALSE;
    if (w->isTopLevel()) return TRUE;
  }
  return FALSE;
}

BOOL IsWindowEnabled(HWND hWnd) {
  auto w = findWindow(hWnd);
  return w && w->enabled ? TRUE : FALSE;
}

BOOL EnableWindow(HWND hWnd, BOOL bEnable) {
  auto w = findWindow(hWnd);
  if (!w) return FALSE;
  // The result tells whether the window was disabled before the call, so enabling an enabled
  // window returns FALSE.
  const bool wasDisabled = !w->enabled;
  const bool enable = bEnable != FALSE;
  if (w->enabled != enable) {
    w->enabled = enable;
    // A disabled window gives up the focus before it hears WM_ENABLE.
    if (!enable && focusWindow() == hWnd) setFocusWindow(nullptr);
    SendMessage(hWnd, WM_ENABLE, enable ? TRUE : FALSE, 0);
    announceWindowChange(hWnd);
  }
  return wasDisabled ? TRUE : FALSE;
}

int GetWindowText(HWND hWnd, LPWSTR lpString, int nMaxCount) {
  if (isRemote(hWnd)) {
    auto* remote = remoteFor(hWnd);
    const std::u16string text = remote ? remote->windowText(hWnd).value_or(u"") : u"";
    return copyBounded(text, lpString, nMaxCount);
  }
  if (!findWindow(hWnd)) {
    // Leaves an empty string in the caller's buffer instead of its old contents.
    copyBounded(u"", lpString, nMaxCount);
    return 0;
  }
  if (!lpString || nMaxCount <= 0) return 0;
  // Asked by message, so a window that answers WM_GETTEXT itself decides what its text is.
  return static_cast<int>(SendMessage(hWnd, WM_GETTEXT, static_cast<WPARAM>(nMaxCount), reinterpret_cast<LPARAM>(lpString)));
}

int GetWindowTextLength(HWND hWnd) {
  if (isRemote(hWnd)) {
    auto* remote = remoteFor(hWnd);
    return remote ? static_cast<int>(remote->windowText(hWnd).value_or(u"").size()) : 0;
  }
  return static_cast<int>(SendMessage(hWnd, WM_GETTEXTLENGTH, 0, 0));
}

BOOL SetWindowText(HWND hWnd, LPCWSTR lpString) {
  if (!findWindow(hWnd)) return FALSE;
  return SendMessage(hWnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(lpString ? lpString : u"")) ? TRUE : FALSE;
}

BOOL EnumWindows(WNDENUMPROC lpEnumFunc, LPARAM lParam) {
  if (!lpEnumFunc) return FALSE;
  for (HWND h : topLevelWindows()) {
    // The list is a copy taken before the callbacks, so windows destroyed by an earlier callback
    // are skipped.
    if (!findWindow(h)) continue;
    if (!lpEnumFunc(h, lParam)) return TRUE;
  }
  if (auto* remote = platform::remoteWindowProvider()) {
    for (const platform::RemoteWindowInfo& info : remote->topLevelWindows()) {
      if (!lpEnumFunc(info.handle, lParam)) return TRUE;
    }
  }
  return TRUE;
}

HWND FindWindow(LPCWSTR lpClassName, LPCWSTR lpWindowName) {
  const std::string cls = lpClassName ? platform::toUtf8(lpClassName) : std::string();
  for (HWND h : topLevelWindows()) {
    auto w = findWindow(h);
    if (!w) continue;
    if (lpClassName && !equalNoCaseAscii(w->className, cls)) continue;
    if (lpWindowName && w->text != lpWindowName) continue;
    return h;
  }
  // Remote windows are matched by title alone, so a search that names a class ends with this
  // process's windows.
  if (lpClassName) return nullptr;
  if (auto* remote = platform::remoteWindowProvider()) {
    for (const platform::RemoteWindowInfo& info : remote->topLevelWindows()) {
      if (!lpWindowName || info.title == lpWindowName) return info.handle;
    }
  }
  return nullptr;
}

HWND SetFocus(HWND hWnd) {
  // Null is accepted and clears the focus; an unknown handle leaves it where it was.
  if (hWnd && !findWindow(hWnd)) return nullptr;
  return setFocusWindow(hWnd);
}

HWND GetFocus() { return focusWindow(); }

HWND GetParent(HWND hWnd) {
  auto w = findWindow(hWnd);
  if (!w) return nullptr;
  // A top-level window reports its owner, if that still exists, and a control reports its dialog.
  return w->isTopLevel() ? (findWindow(w->owner) ? w->owner : nullptr) : w->parent;
}

HWND GetWindow(HWND hWnd, UINT uCmd) {
  auto w = findWindow(hWnd);
  if (!w) return nullptr;
  if (uCmd == GW_OWNER) return w->isTopLevel() ? GetParent(hWnd) : nullptr;
  if (uCmd == GW_CHILD) return w->children.empty() ? nullptr : w->children.front();
  // Top-level windows are ordered front to back and controls by creation, so GW_HWNDFIRST gives
  // the frontmost window or the oldest control.
  const std::vector<HWND> siblings = w->isTopLevel() ? topLevelWindows() : findWindow(w->parent)->children;
  auto it = std::find(siblings.begin(), siblings.end(), hWnd);
  switch (uCmd) {
    case GW_HWNDFIRST:
      return siblings.front();
    case GW_HWNDLAST:
      return siblings.back();
    case GW_HWNDNEXT:
      return it + 1 < siblings.end() ? *(it + 1) : nullptr;
    case GW_HWNDPREV:
      return it != siblings.begin() ? *(it - 1) : nullptr;
    default:
      return nullptr;
  }
}

BOOL GetWindowRect(HWND hWnd, LPRECT lpRect) {
  auto w = findWindow(hWnd);
  if (!w || !lpRect) return FALSE;
  RECT r = w->rect;
  // A control's rectangle is relative to its parent, so each parent's origin is added: left 10 in
  // a dialog at left 30 gives 40.
  for (auto p = findWindow(w->parent); p; p = findWindow(p->parent)) {
    r.left += p->rect.left;
    r.right += p->rect.left;
    r.top += p->rect.top;
    r.bottom += p->rect.top;
  }
  *lpRect = r;
  return TRUE;
}

BOOL GetClientRect(HWND hWnd, LPRECT lpRect) {
  auto w = findWindow(hWnd);
  if (!w || !lpRect) return FALSE;
  *lpRect = {0, 0, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top};
  return TRUE;
}

BOOL SetWindowPos(HWND hWnd, HWND hWndInsertAfter, int x, int y, int cx, int cy, UINT uFlags) {
  auto w = findWindow(hWnd);
  if (!w) return FALSE;
  RECT r = w->rect;
  if (!(uFlags & SWP_NOMOVE)) {
    // Moving keeps the size: (10, 10, 50, 30) moved to (100, 0) becomes (100, 0, 140, 20).
    r = {x, y, x + (r.right - r.left), y + (r.bottom - r.top)};
  }
  if (!(uFlags & SWP_NOSIZE)) {
    // Applied after the move, so the new size is measured from the new corner; a negative size
    // counts as 0.
    r.right = r.left + std::max(0, cx);
    r.bottom = r.top + std::max(0, cy);
  }
  // Compared with the old rectangle before it is overwritten, so a call that changes nothing
  // causes no announcement and no WM_SIZE.
  const bool resized = (r.right - r.left) != (w->rect.right - w->rect.left) ||
                       (r.bottom - r.top) != (w->rect.bottom - w->rect.top);
  const bool moved = r.left != w->rect.left || r.top != w->rect.top;
  w->rect = r;
  if (!(uFlags & SWP_NOZORDER) && w->isTopLevel() && hWndInsertAfter == HWND_TOP) bringToFront(hWnd);
  // SW_SHOWNA is not among the commands that activate, so the window appears without taking the
  // foreground.
  if (uFlags & SWP_SHOWWINDOW) ShowWindow(hWnd, (uFlags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
  if (uFlags & SWP_HIDEWINDOW) ShowWindow(hWnd, SW_HIDE);
  if (moved || resized) announceWindowChange(hWnd);
  if (resized) sendSize(hWnd);
  return TRUE;
}

BOOL MoveWindow(HWND hWnd, int x, int y, int nWidth, int nHeight, BOOL) {
  // HWND_TOP is itself null, so without SWP_NOZORDER this call would bring the window to the
  // front.
  return SetWindowPos(hWnd, nullptr, x, y, nWidth, nHeight, SWP_NOZORDER | SWP_NOACTIVATE);
}

// Nothing is painted here; the result only tells whether the window exists, and a null handle is
// accepted.
BOOL InvalidateRect(HWND hWnd, const RECT*, BOOL) { return findWindow(hWnd) || !hWnd ? TRUE : FALSE; }

BOOL UpdateWindow(HWND hWnd) { return findWindow(hWnd) ? TRUE : FALSE; }

void InitCommonControls() {}

BOOL MessageBeep(UINT) { return TRUE; }
