#pragma once
// The table of this process's windows: handles, z-order of top-level windows (front to
// back), foreground, focus, creation and destruction, and local message delivery.

#include <memory>
#include <vector>

#include "core/Window.h"

namespace platform::core {

// Registers a window under a fresh handle; a top-level window goes in front of the others,
// a control at the end of its parent's children.
HWND addWindow(const std::shared_ptr<Window>& window);
std::shared_ptr<Window> findWindow(HWND handle);
template <typename T>
std::shared_ptr<T> findWindowAs(HWND handle) {
  return std::dynamic_pointer_cast<T>(findWindow(handle));
}
// A handle of this process (whether or not a window has it).
bool isLocalHandle(HWND handle);
// The top-level window of a window (itself when top-level); null when none.
HWND topLevelOf(HWND handle);

std::vector<HWND> topLevelWindows();  // front to back
// The window goes in front, and the dialogs it owns in front of it, as the system keeps an
// owned window above its owner.
void bringToFront(HWND topLevel);
// Brings the window to the front; the window to activate with it: itself, or when it is
// disabled, the frontmost visible enabled dialog it owns (its modal dialog).
HWND raiseForActivation(HWND topLevel);
HWND foregroundWindow();
void setForeground(HWND topLevel);
// When the window is the foreground one, the next visible window becomes it.
void dropForeground(HWND topLevel);
// The first visible, enabled top-level window front to back; null when none.
HWND frontWindow();

HWND focusWindow();
HWND setFocusWindow(HWND handle);

// Runs the window's handling with the window kept alive for the call; 0 when none.
LRESULT deliver(HWND handle, UINT msg, WPARAM wParam, LPARAM lParam);
bool destroyWindow(HWND handle);
int liveWindowCount();
void resetWindows();

}  // namespace platform::core
