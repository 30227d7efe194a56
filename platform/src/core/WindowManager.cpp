/*
 * Holds the table of live windows, their front-to-back order, the foreground and the focus in one
 * state object. addWindow gives a window its handle and place, other functions reach it through
 * findWindow, and destroyWindow takes it out again. Handlers may change the table while they run,
 * so destroyWindow loops over copies and looks each handle up again. A handle contains the process
 * id, by which isLocalHandle tells own windows from foreign ones.
 */
#include "core/WindowManager.h"

#include <unistd.h>

#include <algorithm>
#include <map>

#include "core/ChangeNotifier.h"
#include "core/HotkeyTable.h"
#include "device/winuser.h"
#include "platform/RemoteWindows.h"

namespace platform::core {
namespace {

constexpr std::uint32_t maxSerial = (1u << windowSerialBits) - 1;

struct State {
  std::map<HWND, std::shared_ptr<Window>> windows;
  std::vector<HWND> zOrder;
  HWND foreground = nullptr;
  HWND focus = nullptr;
  std::uint32_t nextSerial = 1;
};

State state;

std::uint32_t ownPid() { return static_cast<std::uint32_t>(::getpid()); }

// Serials run from 1 to maxSerial and then start again at 1, passing over handles still in use.
// Null is returned after a full round without a free one.
HWND allocateHandle() {
  for (std::uint32_t tries = 0; tries < maxSerial; ++tries) {
    const std::uint32_t serial = state.nextSerial;
    state.nextSerial = serial == maxSerial ? 1 : serial + 1;
    HWND h = reinterpret_cast<HWND>(makeWindowHandleValue(ownPid(), serial));
    if (!state.windows.contains(h)) return h;
  }
  return nullptr;
}

void eraseHandle(std::vector<HWND>& list, HWND h) { std::erase(list, h); }

// A dialog owned by the window, directly or through other owned dialogs.
bool ownedBy(HWND h, HWND owner) {
  std::vector<HWND> seen;
  for (auto w = findWindow(h); w && w->kind == WindowKind::dialog && w->owner; w = findWindow(w->owner)) {
    if (w->owner == owner) return true;
    // Meeting an owner twice means the owners form a ring, and the walk would otherwise never end.
    if (std::find(seen.begin(), seen.end(), w->owner) != seen.end()) return false;
    seen.push_back(w->owner);
  }
  return false;
}

// The window and the dialogs it owns, front to back as they are to come: each owned dialog
// (with its own) in front of its owner, the owned ones in their present order. Other owned
// windows (the shell's menu bars) keep their own place.
void collectGroup(HWND owner, std::vector<HWND>& group, std::vector<HWND>& seen) {
  if (std::find(seen.begin(), seen.end(), owner) != seen.end()) return;
  seen.push_back(owner);
  for (HWND h : std::vector<HWND>(state.zOrder)) {
    auto w = findWindow(h);
    if (w && w->owner == owner && w->kind == WindowKind::dialog) collectGroup(h, group, seen);
  }
  // Added after its dialogs, so it lies behind them: if A owns B and B owns C, the group is C, B,
  // A.
  group.push_back(owner);
}

HWND nextVisibleTopLevel(HWND except) {
  for (HWND h : state.zOrder) {
    if (h == except) continue;
    auto w = findWindow(h);
    if (w && w->visible) return h;
  }
  return nullptr;
}

}  // namespace

HWND addWindow(const std::shared_ptr<Window>& window) {
  HWND h = allocateHandle();
  if (!h) return nullptr;
  window->handle = h;
  state.windows[h] = window;
  if (window->isTopLevel()) {
    // A new top-level window starts in front of the others, while a control goes to the end of its
    // parent's children.
    state.zOrder.insert(state.zOrder.begin(), h);
  } else if (auto parent = findWindow(window->parent)) {
    parent->children.push_back(h);
  }
  return h;
}

std::shared_ptr<Window> findWindow(HWND handle) {
  auto it = state.windows.find(handle);
  return it == state.windows.end() ? nullptr : it->second;
}

bool isLocalHandle(HWND handle) { return windowHandlePid(handle) == ownPid(); }

HWND topLevelOf(HWND handle) {
  auto w = findWindow(handle);
  while (w && !w->isTopLevel()) w = findWindow(w->parent);
  return w ? w->handle : nullptr;
}

std::vector<HWND> topLevelWindows() { return state.zOrder; }

void bringToFront(HWND topLevel) {
  if (std::find(state.zOrder.begin(), state.zOrder.end(), topLevel) == state.zOrder.end()) return;
  std::vector<HWND> group;
  std::vector<HWND> seen;
  collectGroup(topLevel, group, seen);
  // Already in front and in this order, so nothing is announced. The group holds handles from
  // zOrder, each once, so the comparison cannot run past its end.
  if (std::equal(group.begin(), group.end(), state.zOrder.begin())) return;
  // With the order X, B, A and B a dialog owned by A, raising A gives B, A, X.
  std::erase_if(state.zOrder, [&](HWND h) { return std::find(group.begin(), group.end(), h) != group.end(); });
  state.zOrder.insert(state.zOrder.begin(), group.begin(), group.end());
  announce({ChangeKind::windowChanged, topLevel, nullptr});
}

HWND raiseForActivation(HWND topLevel) {
  bringToFront(topLevel);
  auto w = findWindow(topLevel);
  if (!w || w->enabled) return topLevel;
  // A disabled window hands the activation to the dialog that disabled it, in front of it.
  for (HWND h : state.zOrder) {
    if (h == topLevel) break;
    auto front = findWindow(h);
    if (front && front->visible && front->enabled && ownedBy(h, topLevel)) return h;
  }
  return topLevel;
}

// The stored handle may belong to a window that is gone, which is reported as null.
HWND foregroundWindow() { return findWindow(state.foreground) ? state.foreground : nullptr; }

void setForeground(HWND topLevel) {
  if (state.foreground == topLevel) return;
  state.foreground = topLevel;
  announce({ChangeKind::windowChanged, topLevel, nullptr});
}

HWND frontWindow() {
  for (HWND h : state.zOrder) {
    auto w = findWindow(h);
    // The first visible window decides: if it is disabled the answer is null, not the next window
    // behind it.
    if (w && w->visible) return w->enabled ? h : nullptr;
  }
  return nullptr;
}

HWND focusWindow() { return findWindow(state.focus) ? state.focus : nullptr; }

HWND setFocusWindow(HWND handle) {
  HWND previous = focusWindow();
  if (previous == handle) return previous;
  state.focus = handle;
  if (previous) announceWindowChange(previous);
  if (handle) announceWindowChange(handle);
  return previous;
}

LRESULT deliver(HWND handle, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Keeps the window alive until its handler returns, even if the handler destroys it.
  std::shared_ptr<Window> keep = findWindow(handle);
  if (!keep) return 0;
  return keep->handleMessage(msg, wParam, lParam);
}

bool destroyWindow(HWND handle) {
  std::shared_ptr<Window> w = findWindow(handle);
  if (!w || w->destroying) return false;
  // Set before any handler runs, so a second destroy call from within WM_DESTROY returns false
  // instead of starting over.
  w->destroying = true;
  if (w->isTopLevel()) {
    // Owned windows go first, while their owner is still in the table.
    for (HWND other : std::vector<HWND>(state.zOrder)) {
      auto o = findWindow(other);
      if (o && o->owner == handle) destroyWindow(other);
    }
  }
  // Sent while the controls still exist, so the handler can read them; they are destroyed next,
  // and release follows.
  w->handleMessage(WM_DESTROY, 0, 0);
  for (HWND child : std::vector<HWND>(w->children)) destroyWindow(child);
  w->release();
  releaseHotkeysOf(handle);
  // The local pointer keeps the object alive past this point, as its parent is still needed below.
  state.windows.erase(handle);
  if (state.focus == handle) state.focus = nullptr;
  if (w->isTopLevel()) {
    eraseHandle(state.zOrder, handle);
    // Assigned directly and not through setForeground, so no windowChanged is announced for the
    // window that takes over.
    if (state.foreground == handle) state.foreground = nextVisibleTopLevel(handle);
    announce({ChangeKind::windowDestroyed, handle, nullptr});
  } else {
    if (auto parent = findWindow(w->parent)) eraseHandle(parent->children, handle);
    announce({ChangeKind::controlChanged, w->parent, handle});
  }
  return true;
}

int liveWindowCount() { return static_cast<int>(state.windows.size()); }

void resetWindows() {
  std::map<HWND, std::shared_ptr<Window>> old;
  // The table is emptied before the release calls, so a lookup made during them finds no window.
  // No WM_DESTROY is sent and no destruction is announced.
  old.swap(state.windows);
  for (auto& [h, w] : old) w->release();
  state = State{};
}

void dropForeground(HWND topLevel) {
  if (state.foreground != topLevel) return;
  // With no other visible window this sets the foreground to null.
  setForeground(nextVisibleTopLevel(topLevel));
}

}  // namespace platform::core
