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

// The unit of a single-line edit's text before which a click at x (screen pixels) puts the
// caret, the edit drawn in rect as paintControl draws it.
int editCaretAt(const platform::ControlView& c, const QRect& rect, int density, int x);

void paintControl(QPainter& p, const platform::ControlView& c, const AreaColours& colours, const QRect& rect,
                  int density);

}  // namespace views::qt
