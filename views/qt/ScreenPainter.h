#pragma once
// Paints the device's screen from a scene, in screen pixels: the windows back to front, the
// top bar, the open menu or list, the message box and the wait cursor.

#include <QPainter>

#include "views/qt/ScreenLayout.h"

namespace views::qt {

void paintScreen(QPainter& p, const Scene& scene, const ScreenLayout& layout);

}  // namespace views::qt
