#pragma once
// The shell's tray: the notification icons that windows put there, in the order added.

#include <cstdint>
#include <string>
#include <vector>

#include "device/types.h"

namespace platform::shell {

struct TrayIconView {
  HWND window = nullptr;
  UINT id = 0;
  UINT callbackMessage = 0;  // 0 when the icon has none
  std::uintptr_t icon = 0;
  std::u16string tip;
};

std::vector<TrayIconView> trayIcons();
// A tap on the first icon with that id: its callback message to its window. Empty text when
// it applied.
std::string tapTrayIcon(int id);

}  // namespace platform::shell
