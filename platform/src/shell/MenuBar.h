#pragma once
// The shell's menu bars: one system window per bar, owned by the window it serves, with the
// buttons and drop-down menus its resource declared.

#include <optional>
#include <string>
#include <vector>

#include "platform/Resources.h"

namespace platform::shell {

struct MenuBarButtonView {
  WORD command = 0;
  std::u16string text;
  bool enabled = true;
  bool dropDown = false;
  std::vector<MenuEntry> items;  // the drop-down menu, in order
};

struct MenuBarView {
  HWND handle = nullptr;
  HWND owner = nullptr;
  std::vector<MenuBarButtonView> buttons;
};

// The newest live menu bar of a window, if it has one.
std::optional<MenuBarView> menuBarOf(HWND owner);
bool isMenuBar(HWND window);
// Gives a window an empty bar (SHInitDialog's empty menu).
HWND createEmptyMenuBar(HWND owner);
// A tap on a button, or on an item of a drop-down menu, of the owner's menu bar: its
// WM_COMMAND to the owner. Empty text when it applied.
std::string chooseMenu(HWND owner, int id);
// Keeps every bar along the bottom of the screen.
void placeMenuBars();

}  // namespace platform::shell
