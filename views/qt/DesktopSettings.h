#pragma once
// What the desktop window remembers of itself between runs, in the desktop's own settings
// ($XDG_CONFIG_HOME/kestrelcallerbox/desktop.conf): the scale it was drawn at and whether a
// ring is announced by a desktop notification. None of it reaches the device.

namespace views::qt {

struct DesktopSettings {
  int scale = 0;  // 0: not chosen yet, the window picks one for the screen
  bool notifyCalls = true;
};

DesktopSettings readDesktopSettings();
void writeDesktopSettings(const DesktopSettings& settings);

}  // namespace views::qt
