#pragma once
// Paints the device's screen from a scene, in screen pixels: the windows back to front, the
// top bar, the open menu or list, the message box and the wait cursor.

#include <QPainter>

#include "views/qt/ScreenLayout.h"

namespace views::qt {

void paintScreen(QPainter& p, const Scene& scene, const ScreenLayout& layout);
// A tray icon as the top bar draws it, on a transparent square of that many pixels.
QImage trayIconImage(const SceneTrayIcon& icon, int size);

}  // namespace views::qt
