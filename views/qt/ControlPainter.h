#pragma once
// Draws one control of a dialog as the device shows it: its kind and style, its text, state
// and lines, in the colours its dialog answered.

#include <QPainter>
#include <QRect>

#include "views/qt/Scene.h"

namespace views::qt {

QColor toColour(COLORREF colour);
// The grey of disabled text.
QColor disabledText();

void paintControl(QPainter& p, const platform::ControlView& c, const AreaColours& colours, const QRect& rect,
                  int density);

}  // namespace views::qt
