/*
 * Keeps one desktop tray icon for each icon id in the latest scene. showScene drops the icons
 * whose id is gone, then creates or updates the rest, so it can run again for a new scene. A click
 * on an icon leads to activate, which gives the tap to the sink and brings the window forward.
 */
#include "views/qt/DesktopTray.h"

#include <QIcon>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <QWidget>

#include "views/qt/DeviceInput.h"
#include "views/qt/ScreenPainter.h"

namespace views::qt {
namespace {

// Drawn at a size the desktop's panel takes; it scales down from there.
constexpr int iconSize = 64;

}  // namespace

DesktopTray::DesktopTray(ActionSink sink, QWidget* window) : sink_(std::move(sink)), window_(window) {}

DesktopTray::~DesktopTray() {
  // The icons are also children of this object; deleting them here takes them off its list, so
  // they are not deleted twice.
  for (auto& [id, icon] : icons_) delete icon;
}

void DesktopTray::showScene(const Scene& scene) {
  for (auto it = icons_.begin(); it != icons_.end();) {
    bool still = false;
    for (const SceneTrayIcon& t : scene.tray) still = still || t.id == it->first;
    if (still) {
      ++it;
      continue;
    }
    delete it->second;
    drawn_.erase(it->first);
    it = icons_.erase(it);
  }
  for (const SceneTrayIcon& t : scene.tray) {
    // A new id gets a null entry here, and the reference lets the icon made below land in the map.
    QSystemTrayIcon*& icon = icons_[t.id];
    if (!icon) {
      icon = new QSystemTrayIcon(this);
      connect(icon, &QSystemTrayIcon::activated, this, [this, id = t.id](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick) activate(id);
      });
    }
    // The image is drawn again only when its handle differs from the one last drawn.
    if (drawn_.count(t.id) == 0 || drawn_[t.id] != t.icon) {
      icon->setIcon(QIcon(QPixmap::fromImage(trayIconImage(t, iconSize))));
      drawn_[t.id] = t.icon;
    }
    const QString tip = t.tip.empty() ? window_->windowTitle() : QString::fromStdU16String(t.tip);
    if (icon->toolTip() != tip) icon->setToolTip(tip);
    if (!icon->isVisible()) icon->show();
  }
}

QSystemTrayIcon* DesktopTray::icon(UINT id) const {
  const auto it = icons_.find(id);
  return it == icons_.end() ? nullptr : it->second;
}

void DesktopTray::activate(UINT id) {
  sink_([id] { return input::tapTray(static_cast<int>(id)); });
  window_->showNormal();
  window_->raise();
  window_->activateWindow();
}

}  // namespace views::qt
