#pragma once
// The device's tray icons in the desktop's own tray: each drawn as the device draws it, and a
// click on one taps it on the device and brings the window forward.

#include <QObject>
#include <functional>
#include <map>

#include "views/qt/Scene.h"
#include "views/qt/ScreenWidget.h"

class QSystemTrayIcon;
class QWidget;

namespace views::qt {

class DesktopTray : public QObject {
 public:
  DesktopTray(ActionSink sink, QWidget* window);
  ~DesktopTray() override;

  // Adds, redraws and removes the desktop's icons as the scene's tray has them.
  void showScene(const Scene& scene);
  QSystemTrayIcon* icon(UINT id) const;
  // What a click on the desktop's icon does.
  void activate(UINT id);

 private:
  ActionSink sink_;
  QWidget* window_;
  std::map<UINT, QSystemTrayIcon*> icons_;
  std::map<UINT, std::uintptr_t> drawn_;  // the device's image each shows
};

}  // namespace views::qt
