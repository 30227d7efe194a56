/*
 * Draws a scene in device pixels, on a painter the caller has already moved and scaled. Windows
 * and controls take their places from the scene, the shell's parts from the layout, which must
 * have been computed from this very scene object. Whatever is painted later covers what came
 * before. The helpers share the painter's state: those that switch to the bold font put the plain
 * one back, and the drop-down list relies on that because it sets no font itself.
 */
#include "views/qt/ScreenPainter.h"

#include <QFontMetrics>

#include "device/winuser.h"
#include "views/qt/ControlPainter.h"
#include "views/qt/Images.h"

namespace views::qt {
namespace {

const QColor desktop(214, 227, 242);
const QColor barFill(16, 52, 120);
const QColor barText(255, 255, 255);
const QColor barDisabled(150, 160, 190);
const QColor menuFill(255, 255, 255);
const QColor menuFrame(0, 0, 0);
const QColor selection(0, 0, 128);
// Translucent, so the windows stay visible behind a message box.
const QColor shade(0, 0, 0, 70);

QString qtext(const std::u16string& s) { return QString::fromStdU16String(s); }

// Draws the frame wholly inside r. A stroked rectangle grows by the pen's width, so for r 10 wide
// a pen of 1 needs a rectangle 9 wide and a pen of 2 one 8 wide, starting 1 further in.
void frameRect(QPainter& p, const QRect& r, const QColor& colour, int width) {
  QPen pen(colour);
  pen.setWidth(width);
  // Keeps the corners square when the pen is thicker than one pixel.
  pen.setJoinStyle(Qt::MiterJoin);
  p.setPen(pen);
  p.setBrush(Qt::NoBrush);
  const int half = width / 2;
  p.drawRect(r.adjusted(half, half, -half - 1 + (width % 2 ? 0 : 1), -half - 1 + (width % 2 ? 0 : 1)));
}

void paintDialog(QPainter& p, const SceneWindow& w, int d) {
  const QRect area = toRect(w.view.rect);
  p.fillRect(area, toColour(w.colours.fill));
  for (std::size_t i = 0; i < w.view.controls.size(); ++i) {
    const auto& c = w.view.controls[i];
    // Colours are matched to controls by position; a control beyond the end of that list gets the
    // default ones.
    const AreaColours colours = i < w.controlColours.size() ? w.controlColours[i] : AreaColours{};
    // The rectangle is cut to the window's area, so a control reaching over the edge is handed on
    // with only its inner part.
    paintControl(p, c, colours, screenRect(w.view, c).intersected(area), d);
  }
}

// The number and call state come from the scene; the window itself supplies only the area.
void paintPhoneWindow(QPainter& p, const SceneWindow& w, const Scene& scene) {
  const int d = scene.density;
  const QRect area = toRect(w.view.rect);
  p.fillRect(area, QColor(245, 245, 245));
  QRect body = area.adjusted(8 * d, 40 * d, -8 * d, -8 * d);
  p.setPen(Qt::black);
  QFont big = deviceFont(d, true);
  big.setPixelSize(16 * d);
  p.setFont(big);
  p.drawText(body, Qt::AlignHCenter | Qt::AlignTop, qtext(scene.callNumber));
  p.setFont(deviceFont(d));
  // Moves the top below the number, whose font is 16 * d high, leaving 10 * d for its line spacing
  // and the gap.
  body.adjust(0, 26 * d, 0, 0);
  p.drawText(body, Qt::AlignHCenter | Qt::AlignTop, QString::fromStdString(scene.callState));
}

void paintMenuBar(QPainter& p, const SceneWindow& w, const ScreenLayout& l, int d) {
  const QRect bar = toRect(w.view.rect);
  p.fillRect(bar, barFill);
  // Compared by address, so w must be the scene's own element and not a copy. Bars of other
  // windows are filled but show no buttons.
  if (&w != l.menuBar) return;
  p.setFont(deviceFont(d, true));
  for (std::size_t i = 0; i < l.menuButtons.size() && i < w.buttons.size(); ++i) {
    const QRect r = l.menuButtons[i];
    p.setPen(w.buttons[i].enabled ? barText : barDisabled);
    QString text = qtext(w.buttons[i].text);
    if (w.buttons[i].dropDown) text += QStringLiteral(" \u25B4");
    p.drawText(r, Qt::AlignCenter, text);
    // A divider at the left edge of each button but the first, 5 * d short of the bar at both
    // ends.
    if (i > 0) p.fillRect(QRect(r.left(), r.top() + 5 * d, d, r.height() - 10 * d), barDisabled);
  }
  p.setFont(deviceFont(d));
}

// The list runs back to front, so each window covers those before it.
void paintWindows(QPainter& p, const Scene& scene, const ScreenLayout& l) {
  for (const SceneWindow& w : scene.windows) {
    switch (w.kind) {
      case SceneWindowKind::dialog:
        paintDialog(p, w, scene.density);
        break;
      case SceneWindowKind::phone:
        paintPhoneWindow(p, w, scene);
        break;
      case SceneWindowKind::menuBar:
        paintMenuBar(p, w, l, scene.density);
        break;
      case SceneWindowKind::other:
        p.fillRect(toRect(w.view.rect), Qt::white);
        break;
    }
  }
}

void paintTrayIcon(QPainter& p, const QRect& r, const SceneTrayIcon& icon, int d) {
  // The image is stretched to r; without one, a rounded outline marks the icon's place. Here d
  // sets only the outline's thickness and corners.
  const QImage image = deviceImage(icon.icon);
  if (!image.isNull()) {
    p.drawImage(r, image);
    return;
  }
  p.setPen(QPen(barText, d));
  p.setBrush(Qt::NoBrush);
  p.drawRoundedRect(r.adjusted(d, d, -d, -d), 3 * d, 3 * d);
}

void paintTopBar(QPainter& p, const Scene& scene, const ScreenLayout& l) {
  const int d = scene.density;
  p.fillRect(l.topBar, barFill);
  p.setFont(deviceFont(d, true));
  p.setPen(barText);
  // With no front window the bar shows the fixed title instead of the scene's.
  const QString title = scene.front ? qtext(scene.title) : QStringLiteral("Today");
  // The title is shortened by the painter's current metrics, so the bold font has to be set before
  // this.
  p.drawText(l.title, Qt::AlignLeft | Qt::AlignVCenter, p.fontMetrics().elidedText(title, Qt::ElideRight, l.title.width()));
  // The layout holds only id and place, so the picture is looked up in the scene by id; the first
  // match is drawn.
  for (const auto& [id, r] : l.tray) {
    for (const SceneTrayIcon& icon : scene.tray) {
      if (icon.id == id) {
        paintTrayIcon(p, r, icon, d);
        break;
      }
    }
  }
  if (!l.done.isEmpty()) {
    // Smoothing is on for the circle alone; left on, it would blur the straight frames drawn
    // later.
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(barText, d));
    const int size = 20 * d;
    QRect circle(0, 0, size, size);
    circle.moveCenter(l.done.center());
    p.drawEllipse(circle);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.drawText(circle, Qt::AlignCenter, QStringLiteral("ok"));
  }
  p.setFont(deviceFont(d));
}

void paintMenu(QPainter& p, const ScreenLayout& l, int d) {
  if (l.menu.isEmpty()) return;
  p.fillRect(l.menu, menuFill);
  frameRect(p, l.menu, menuFrame, d);
  for (const LaidMenuItem& item : l.menuItems) {
    // Text starts 8 * d in, plus 8 * d per depth: at density 2 an item of depth 1 starts at 32 and
    // its check mark at 20.
    const QRect r = item.rect.adjusted((item.depth + 1) * 8 * d, 0, -4 * d, 0);
    if (item.entry->separator) {
      p.fillRect(QRect(item.rect.left() + 2 * d, item.rect.center().y(), item.rect.width() - 4 * d, d), Qt::gray);
      continue;
    }
    // An entry with a pop-up is a bold heading over its indented items.
    QFont font = deviceFont(d, !item.entry->popup.empty());
    p.setFont(font);
    p.setPen(item.entry->enabled ? Qt::black : disabledText());
    if (item.entry->checked) p.drawText(item.rect.adjusted(item.depth * 8 * d + 2 * d, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("\u2713"));
    p.drawText(r, Qt::AlignLeft | Qt::AlignVCenter, qtext(item.entry->text));
  }
  p.setFont(deviceFont(d));
}

void paintComboList(QPainter& p, const ScreenLayout& l, int d) {
  if (!l.comboBox) return;
  p.fillRect(l.comboList, Qt::white);
  frameRect(p, l.comboList, menuFrame, d);
  for (const LaidLine& line : l.comboLines) {
    const bool selected = line.index == l.comboBox->selected;
    if (selected) p.fillRect(line.rect.adjusted(d, 0, -d, 0), selection);
    p.setPen(selected ? Qt::white : Qt::black);
    // The index needs no check here, as the layout makes lines only for items that exist.
    p.drawText(line.rect.adjusted(3 * d, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
               qtext(l.comboBox->items[static_cast<std::size_t>(line.index)]));
  }
}

void paintMessageBox(QPainter& p, const Scene& scene, const ScreenLayout& l) {
  if (!scene.messageBox) return;
  const int d = scene.density;
  // The top bar stays unshaded, since its OK also answers the box.
  p.fillRect(l.screen.adjusted(0, l.topBar.height(), 0, 0), shade);
  p.fillRect(l.box, Qt::white);
  p.fillRect(l.boxCaption, barFill);
  // Framed after the fills, or the caption's fill would cover the upper edge.
  frameRect(p, l.box, menuFrame, d);
  p.setFont(deviceFont(d, true));
  p.setPen(barText);
  p.drawText(l.boxCaption.adjusted(6 * d, 0, -6 * d, 0), Qt::AlignLeft | Qt::AlignVCenter, qtext(scene.messageBox->caption));
  p.setFont(deviceFont(d));
  p.setPen(Qt::black);
  p.drawText(l.boxText, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, qtext(scene.messageBox->text));
  for (const auto& [id, r] : l.boxButtons) {
    p.fillRect(r, Qt::white);
    frameRect(p, r, menuFrame, d);
    p.setPen(Qt::black);
    p.drawText(r, Qt::AlignCenter, id == IDOK ? QStringLiteral("OK") : QStringLiteral("Cancel"));
  }
}

// The device's wait cursor: a ring in the middle of the screen.
void paintWait(QPainter& p, const Scene& scene, const ScreenLayout& l) {
  if (!scene.waitCursor) return;
  const int d = scene.density;
  p.setRenderHint(QPainter::Antialiasing, true);
  QRect ring(0, 0, 28 * d, 28 * d);
  ring.moveCenter(l.screen.center());
  p.setPen(QPen(QColor(0, 0, 0, 90), 6 * d));
  p.drawEllipse(ring);
  p.setPen(QPen(QColor(40, 120, 230), 6 * d));
  // Qt counts arcs in sixteenths of a degree, anticlockwise from three o'clock: this one starts at
  // the top and runs clockwise for a third of the ring.
  p.drawArc(ring, 90 * 16, -120 * 16);
  p.setRenderHint(QPainter::Antialiasing, false);
}

}  // namespace

// An open list or menu has to cover the windows, the message box's shade has to dim those too, and
// the wait ring goes over everything.
void paintScreen(QPainter& p, const Scene& scene, const ScreenLayout& l) {
  p.fillRect(l.screen, desktop);
  p.setFont(deviceFont(scene.density));
  paintWindows(p, scene, l);
  paintTopBar(p, scene, l);
  paintComboList(p, l, scene.density);
  paintMenu(p, l, scene.density);
  paintMessageBox(p, scene, l);
  paintWait(p, scene, l);
}

QImage trayIconImage(const SceneTrayIcon& icon, int size) {
  QImage image(size, size, QImage::Format_ARGB32);
  // A new QImage holds undefined pixels, so it is cleared before drawing.
  image.fill(Qt::transparent);
  QPainter p(&image);
  // 16 is the icon's size at density 1, so 40 pixels give an outline of 2; below 16 it stays 1.
  paintTrayIcon(p, image.rect(), icon, std::max(1, size / 16));
  return image;
}

}  // namespace views::qt
