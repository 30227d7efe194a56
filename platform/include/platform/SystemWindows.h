#pragma once
// Windows the device itself makes besides dialogs (the shell's menu bar, the tray, ...):
// a top-level window with a class name, a title, an owner and a handler. They take part in
// z-order, enumeration, showing, messages and the model like any other window.

#include <functional>
#include <string>

#include "device/types.h"

namespace platform {

using WindowHandler = std::function<LRESULT(HWND, UINT, WPARAM, LPARAM)>;

struct SystemWindowParams {
  std::string className;
  std::u16string title;
  HWND owner = nullptr;
  bool visible = true;
  RECT rect{};
  WindowHandler handler;  // may be empty: the default handling then
  // The window belongs to the device (the phone's call window), not to the program: a close
  // request (WM_CLOSE) does nothing and DestroyWindow refuses it; destroySystemWindow ends it.
  bool keptFromPrograms = false;
};

// Created in front of the other windows; DestroyWindow ends it, unless kept from programs.
HWND createSystemWindow(SystemWindowParams params);
// Ends a system window, also one kept from programs; false when it is no system window.
bool destroySystemWindow(HWND window);

// Runs when the screen changes size (after the metrics change, before every dialog gets its
// WM_SIZE), so that the shell can resize its full-screen windows first. One hook; empty for none.
using ScreenChangeHook = std::function<void(int width, int height)>;
void setScreenChangeHook(ScreenChangeHook hook);

}  // namespace platform
