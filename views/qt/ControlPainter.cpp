/*
 * Draws one device control from its snapshot. paintControl sorts the control by window class and
 * style, clips to its rectangle and hands it to the painter for that kind, which works in the
 * colours the area gives. Fixed sizes are standard pixels times the density d, while text is
 * measured in the font the QPainter already carries. editCaretAt goes the other way, from a click
 * to a place in the text; it shares editInside and singleLineLeft with paintEdit, so that the two
 * agree on where the text lies.
 */
#include "views/qt/ControlPainter.h"

#include <QFontMetrics>
#include <algorithm>

#include "device/wingdi.h"
#include "device/winuser.h"
#include "views/qt/Images.h"
#include "views/qt/ScreenLayout.h"

namespace views::qt {
namespace {

using platform::ControlView;

enum class ControlKind { text, image, groupBox, checkBox, radioButton, pushButton, edit, listBox, comboBox, other };

constexpr int boxSize = 11;          // check and radio boxes, standard pixels
constexpr int scrollBarWidth = 11;
const QColor selectionFill(0, 0, 128);
const QColor frame(0, 0, 0);
const QColor scrollTrack(224, 224, 224);
const QColor scrollThumb(128, 128, 128);

ControlKind kindOf(const ControlView& c) {
  if (c.className == "static") {
    // The type bits hold one number, not separate flags, so they are masked and compared whole.
    // Testing bits would take BS_GROUPBOX (7) for BS_CHECKBOX (2).
    const DWORD type = c.style & SS_TYPEMASK;
    return type == SS_ICON || type == SS_BITMAP ? ControlKind::image : ControlKind::text;
  }
  if (c.className == "edit") return ControlKind::edit;
  if (c.className == "listbox") return ControlKind::listBox;
  if (c.className == "combobox") return ControlKind::comboBox;
  if (c.className != "button") return ControlKind::other;
  switch (c.style & BS_TYPEMASK) {
    case BS_GROUPBOX:
      return ControlKind::groupBox;
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX:
    case BS_3STATE:
    case BS_AUTO3STATE:
      return ControlKind::checkBox;
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON:
      return ControlKind::radioButton;
    default:
      return ControlKind::pushButton;
  }
}

QString qtext(const std::u16string& s) { return QString::fromStdU16String(s); }

QColor textColour(const ControlView& c, const AreaColours& colours) {
  return c.enabled ? toColour(colours.text) : disabledText();
}

// Text in the control's colours: an opaque background behind the glyphs when the dialog left
// its context opaque.
void drawText(QPainter& p, const QRect& r, int flags, const QString& text, const ControlView& c,
              const AreaColours& colours) {
  if (colours.opaqueText) {
    // Only the area the text takes up is filled, cut to r, so the rest keeps the control's own
    // fill.
    const QRect used = p.fontMetrics().boundingRect(r, flags, text).intersected(r);
    p.fillRect(used, toColour(colours.textBackground));
  }
  p.setPen(textColour(c, colours));
  p.drawText(r, flags, text);
}

void focusFrame(QPainter& p, const QRect& r) {
  QPen pen(frame);
  pen.setStyle(Qt::DotLine);
  p.setPen(pen);
  p.setBrush(Qt::NoBrush);
  // drawRect with a one-pixel pen reaches one pixel past the rectangle at the right and the
  // bottom, hence the -1 on both; without it those sides would fall outside r.
  p.drawRect(r.adjusted(0, 0, -1, -1));
}

// Four filled strips instead of a pen stroke, so that a thick border lies wholly inside r. With a
// bottom of 19 and a width of 2 the lower strip covers rows 18 and 19.
void border(QPainter& p, const QRect& r, int width, const QColor& colour) {
  p.setPen(Qt::NoPen);
  p.setBrush(colour);
  p.drawRect(QRect(r.left(), r.top(), r.width(), width));
  p.drawRect(QRect(r.left(), r.bottom() + 1 - width, r.width(), width));
  p.drawRect(QRect(r.left(), r.top(), width, r.height()));
  p.drawRect(QRect(r.right() + 1 - width, r.top(), width, r.height()));
  p.setBrush(Qt::NoBrush);
}

void verticalScrollBar(QPainter& p, const QRect& r, int first, int shown, int total) {
  p.fillRect(r, scrollTrack);
  if (total <= 0) return;
  const int span = r.height();
  // A track 100 high with 40 rows, 10 of them shown from row 20 on, puts the thumb at 50 with a
  // length of 25. The minimum of 4 keeps the thumb visible in long lists, and the fill below cuts
  // it off at the end of the track.
  const int top = r.top() + span * first / std::max(total, 1);
  const int length = std::max(4, span * std::min(shown, total) / std::max(total, 1));
  p.fillRect(QRect(r.left() + 1, top, r.width() - 2, std::min(length, r.bottom() + 1 - top)), scrollThumb);
}

// Takes no scroll position: the thumb stands at the left end, and its length alone shows how much
// fits.
void horizontalScrollBar(QPainter& p, const QRect& r, int shown, int total) {
  p.fillRect(r, scrollTrack);
  const int length = std::max(4, r.width() * shown / std::max(total, 1));
  p.fillRect(QRect(r.left(), r.top() + 1, std::min(length, r.width()), r.height() - 2), scrollThumb);
}

int staticFlags(const ControlView& c) {
  switch (c.style & SS_TYPEMASK) {
    case SS_CENTER:
      return Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap;
    case SS_RIGHT:
      return Qt::AlignRight | Qt::AlignTop | Qt::TextWordWrap;
    case SS_LEFTNOWORDWRAP:
      return Qt::AlignLeft | Qt::AlignTop;
    default:
      return Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;
  }
}

void paintText(QPainter& p, const ControlView& c, const AreaColours& colours, const QRect& r) {
  p.fillRect(r, toColour(colours.fill));
  drawText(p, r, staticFlags(c), qtext(c.text), c, colours);
}

void paintImage(QPainter& p, const ControlView& c, const AreaColours& colours, const QRect& r, int d) {
  p.fillRect(r, toColour(colours.fill));
  const QImage image = deviceImage(c.image);
  if (image.isNull()) return;
  // The image grows by the whole factor d, the same as the fixed sizes. One larger than the
  // control is cut by the clip that paintControl set.
  const QSize size = image.size() * d;
  QRect place(r.topLeft(), size);
  if (c.style & SS_CENTERIMAGE) place.moveCenter(r.center());
  p.drawImage(place, image);
}

void paintGroupBox(QPainter& p, const ControlView& c, const AreaColours& colours, const QRect& r, int d) {
  const QFontMetrics m = p.fontMetrics();
  // The frame starts at half the label's height, so that its top line runs through the middle of
  // the text. The inside is not filled, which leaves alone whatever has been painted there.
  const QRect line = r.adjusted(0, m.height() / 2, 0, 0);
  QPen pen(c.enabled ? frame : disabledText());
  pen.setWidth(d);
  p.setPen(pen);
  p.setBrush(Qt::NoBrush);
  p.drawRect(line.adjusted(0, 0, -1, -1));
  const QString text = qtext(c.text);
  if (text.isEmpty()) return;
  const QRect label(r.left() + 6 * d, r.top(), m.horizontalAdvance(text) + 4 * d, m.height());
  // Covers the piece of the frame behind the label, with a margin of 2 * d on each side of the
  // text.
  p.fillRect(label, toColour(colours.fill));
  drawText(p, label, Qt::AlignCenter, text, c, colours);
}

void paintCheckable(QPainter& p, const ControlView& c, const AreaColours& colours, const QRect& r, int d, bool radio) {
  p.fillRect(r, toColour(colours.fill));
  const int size = boxSize * d;
  const QRect box(r.left(), r.top() + (r.height() - size) / 2, size, size);
  // Smoothing is for the round box only; the square one and its tick keep hard edges.
  p.setRenderHint(QPainter::Antialiasing, radio);
  QPen pen(c.enabled ? frame : disabledText());
  pen.setWidth(d);
  p.setPen(pen);
  p.setBrush(Qt::white);
  if (radio) {
    p.drawEllipse(box.adjusted(0, 0, -1, -1));
    if (c.checked) {
      p.setBrush(c.enabled ? frame : disabledText());
      p.drawEllipse(box.adjusted(3 * d, 3 * d, -3 * d, -3 * d));
    }
  } else {
    p.drawRect(box.adjusted(0, 0, -1, -1));
    if (c.checked) {
      QPen tick(c.enabled ? frame : disabledText());
      tick.setWidth(2 * d);
      p.setPen(tick);
      // The tick is two strokes that meet at the bottom. For a box of 11 at 0, 0 and a density of
      // 1 they run from 2, 5 to 4, 8 and up to 8, 2.
      p.drawLine(box.left() + 2 * d, box.center().y(), box.left() + 4 * d, box.bottom() - 2 * d);
      p.drawLine(box.left() + 4 * d, box.bottom() - 2 * d, box.right() - 2 * d, box.top() + 2 * d);
    }
  }
  p.setRenderHint(QPainter::Antialiasing, false);
  const QRect label = r.adjusted(size + 4 * d, 0, 0, 0);
  constexpr int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap;
  drawText(p, label, flags, qtext(c.text), c, colours);
  // The focus frame goes around the label's text and leaves the box out; the cut to r keeps it
  // visible when the label fills the control.
  if (c.focused) focusFrame(p, p.fontMetrics().boundingRect(label, flags, qtext(c.text)).adjusted(-d, 0, d, 0).intersected(r));
}

void paintPushButton(QPainter& p, const ControlView& c, const AreaColours& colours, const QRect& r, int d) {
  p.fillRect(r, toColour(colours.fill));
  const bool isDefault = (c.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON;
  border(p, r, (isDefault ? 2 : 1) * d, c.enabled ? frame : disabledText());
  // The style alone is not enough: a button that asks for an image but has none set shows its
  // text.
  if ((c.style & (BS_ICON | BS_BITMAP)) && c.image) {
    const QImage image = deviceImage(c.image);
    if (!image.isNull()) {
      QRect place(QPoint(), image.size() * d);
      place.moveCenter(r.center());
      p.drawImage(place, image);
    }
  } else {
    drawText(p, r.adjusted(2 * d, 0, -2 * d, 0), Qt::AlignCenter | Qt::TextWordWrap, qtext(c.text), c, colours);
  }
  // The inset of 3 * d keeps the dots clear of the border, which is 2 * d thick on a default
  // button.
  if (c.focused) focusFrame(p, r.adjusted(3 * d, 3 * d, -3 * d, -3 * d));
}

QRect editInside(const QRect& r, int d) { return r.adjusted(2 * d, d, -2 * d, -d); }

// A single line that does not fit scrolls so that the caret is in view (its end when the
// caret is there, where typing goes): where its text begins.
int singleLineLeft(const QFontMetrics& m, const QRect& inside, const QString& text, int caret) {
  // With 100 pixels of room for a text of 150, a caret at 30 leaves the text where it is, one at
  // 120 moves it left by 21, and one at the end by 50. The upper limit keeps the text's end from
  // moving in from the right edge.
  const int whole = m.horizontalAdvance(text);
  if (whole <= inside.width()) return inside.left();
  const int caretX = m.horizontalAdvance(text.left(caret));
  return inside.left() - std::clamp(caretX - inside.width() + 1, 0, whole - inside.width());
}

// An edit's lines as it shows them: its own line breaks, each wrapped to the width unless it
// scrolls sideways.
void paintEdit(QPainter& p, const ControlView& c, const AreaColours& colours, const QRect& r, int d) {
  p.fillRect(r, toColour(colours.fill));
  if (c.style & WS_BORDER) border(p, r, d, c.enabled ? frame : disabledText());
  QRect inside = editInside(r, d);
  const bool multiLine = c.style & ES_MULTILINE;
  QString text = qtext(c.text);
  // Once CR LF is one character, positions counted in c.text no longer fit this string; shownAt
  // below converts them.
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  const QFontMetrics m = p.fontMetrics();
  if (multiLine && (c.style & WS_VSCROLL)) {
    const QRect bar(r.right() + 1 - scrollBarWidth * d, r.top(), scrollBarWidth * d, r.height());
    inside.setRight(bar.left() - 2 * d);
    // The wrapped height divided by the height of a line gives the line count. It is measured
    // after the bar has narrowed the inside, because the narrower width can wrap into more lines.
    const int lines = m.boundingRect(inside, Qt::TextWordWrap, text).height() / std::max(1, m.height());
    verticalScrollBar(p, bar, 0, inside.height() / std::max(1, m.height()), std::max(1, lines));
  }
  const int flags = multiLine ? Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap : Qt::AlignLeft | Qt::AlignVCenter;
  // The selection and the caret, in the units of the text shown (a CR LF is one break).
  const auto shownAt = [&c](int units) {
    const std::u16string_view before = std::u16string_view(c.text).substr(0, static_cast<std::size_t>(std::max(0, units)));
    // In a text of ab, CR LF, cd, position 5 has one break before it and becomes 4. A negative
    // position counts as 0, and substr cuts one past the end to the text's length.
    int breaks = 0;
    for (std::size_t i = 1; i < before.size(); ++i) breaks += before[i - 1] == u'\r' && before[i] == u'\n' ? 1 : 0;
    return static_cast<int>(before.size()) - breaks;
  };
  const int selectionStart = shownAt(std::min(c.selectionStart, c.selectionEnd));
  const int selectionEnd = shownAt(std::max(c.selectionStart, c.selectionEnd));
  // The caret follows selectionEnd as it stands, while the highlight needs its two ends in order.
  // With selectionEnd below selectionStart the caret is at the left edge of the selection.
  const int caret = shownAt(c.selectionEnd);
  const bool editing = c.focused && !(c.style & ES_READONLY);
  p.save();
  p.setClipRect(inside);
  QRect textRect = inside;
  if (!multiLine) textRect.setLeft(singleLineLeft(m, inside, text, caret));
  if (editing && !multiLine && selectionEnd > selectionStart) {
    const int from = textRect.left() + m.horizontalAdvance(text.left(selectionStart));
    const int to = textRect.left() + m.horizontalAdvance(text.left(selectionEnd));
    const int top = textRect.center().y() - m.height() / 2;
    p.fillRect(QRect(from, top, to - from, m.height()), selectionFill.lighter(160));
  }
  drawText(p, textRect, flags, text, c, colours);
  if (editing) {
    const QString head = text.left(caret);
    int x = textRect.left() + m.horizontalAdvance(head);
    int bottom = textRect.center().y() + m.height() / 2;
    if (multiLine) {
      // An empty head is measured as a space, so that the rectangle still has the height of a line
      // for the caret to take.
      const QRect used = m.boundingRect(textRect, flags, head.isEmpty() ? QStringLiteral(" ") : head);
      x = used.left() + m.horizontalAdvance(head.section(QLatin1Char('\n'), -1));
      bottom = head.endsWith(QLatin1Char('\n')) ? used.bottom() + m.height() : used.bottom();
      if (head.endsWith(QLatin1Char('\n'))) x = textRect.left();
    }
    // At the end of a scrolled line x comes to one pixel past the inside, where the clip would
    // hide the caret; the limit brings it back to the last column.
    p.fillRect(QRect(std::min(x, inside.right()), bottom - m.height() + 1, d, m.height()), toColour(colours.text));
  }
  p.restore();
}

void paintListBox(QPainter& p, const ControlView& c, const AreaColours& colours, const QRect& r, int d) {
  p.fillRect(r, toColour(colours.fill));
  if (c.style & WS_BORDER) border(p, r, d, c.enabled ? frame : disabledText());
  const int line = c.itemHeight > 0 ? c.itemHeight : p.fontMetrics().height() + 2 * d;
  QRect inside = r.adjusted(d, d, -d, -d);
  const int total = static_cast<int>(c.items.size());
  // At least 1, so that a box lower than a row still counts a row as shown.
  const int shown = std::max(1, inside.height() / line);
  // LBS_DISABLENOSCROLL keeps the bar in place even when all rows fit.
  if ((c.style & WS_VSCROLL) && (total > shown || (c.style & LBS_DISABLENOSCROLL))) {
    const QRect bar(inside.right() + 1 - scrollBarWidth * d, inside.top(), scrollBarWidth * d, inside.height());
    verticalScrollBar(p, bar, c.topIndex, shown, total);
    inside.setRight(bar.left() - 1);
  }
  // Tested after the vertical bar has taken its strip, since that can make the bar necessary. At a
  // density of 1, an extent of 95 fits in 100 pixels but not in the 89 left beside the bar.
  if ((c.style & WS_HSCROLL) && c.horizontalExtent > inside.width()) {
    const QRect bar(inside.left(), inside.bottom() + 1 - scrollBarWidth * d, inside.width(), scrollBarWidth * d);
    horizontalScrollBar(p, bar, inside.width(), c.horizontalExtent);
    inside.setBottom(bar.top() - 1);
  }
  p.save();
  p.setClipRect(inside);
  // Runs while a row's top is inside, so a last row that fits only in part is drawn and clipped.
  // topIndex indexes the items directly and has to be 0 or more.
  for (int i = c.topIndex, y = inside.top(); i < total && y <= inside.bottom(); ++i, y += line) {
    const QRect row(inside.left(), y, inside.width(), line);
    const QString text = qtext(c.items[static_cast<std::size_t>(i)]);
    if (i == c.selected) {
      p.fillRect(row, c.enabled ? selectionFill : disabledText());
      // The selected row does not go through drawText, which would use the area's text colour and
      // could lay its background over the band.
      p.setPen(Qt::white);
      p.drawText(row.adjusted(2 * d, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, text);
      if (c.focused) focusFrame(p, row);
    } else {
      drawText(p, row.adjusted(2 * d, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, text, c, colours);
    }
  }
  p.restore();
}

void paintComboBox(QPainter& p, const ControlView& c, const AreaColours& colours, const QRect& r, int d) {
  // Only the closed field is drawn. The rectangle of a combo box can take in the room for its
  // list, so comboFieldHeight gives the part to paint.
  const QRect field(r.left(), r.top(), r.width(), comboFieldHeight(r, d));
  p.fillRect(field, toColour(colours.fill));
  border(p, field, d, c.enabled ? frame : disabledText());
  const int arrowWidth = scrollBarWidth * d;
  const QRect arrow(field.right() + 1 - arrowWidth, field.top(), arrowWidth, field.height());
  // Leaves out d pixels at the top, right and bottom, so that the border drawn before stays whole.
  p.fillRect(arrow.adjusted(0, d, -d, -d), scrollTrack);
  p.setPen(Qt::NoPen);
  p.setBrush(c.enabled ? frame : disabledText());
  const QPoint mid = arrow.center();
  const QPolygon triangle({QPoint(mid.x() - 3 * d, mid.y() - d), QPoint(mid.x() + 3 * d, mid.y() - d), QPoint(mid.x(), mid.y() + 2 * d)});
  p.drawPolygon(triangle);
  p.setBrush(Qt::NoBrush);
  const QRect text = field.adjusted(2 * d, 0, -arrowWidth - d, 0);
  // Without a valid selection, such as an index of -1, the field shows the control's own text.
  const QString shown = c.selected >= 0 && c.selected < static_cast<int>(c.items.size())
                            ? qtext(c.items[static_cast<std::size_t>(c.selected)])
                            : qtext(c.text);
  if (c.focused) {
    QRect band = text.adjusted(-d, 2 * d, 0, -2 * d);
    // The band shrinks to the text and a small margin; with nothing to show it keeps the full
    // width, so that the focus can still be seen.
    if (!shown.isEmpty()) band.setWidth(std::min(band.width(), p.fontMetrics().horizontalAdvance(shown) + 2 * d));
    p.fillRect(band, selectionFill);
    p.setPen(Qt::white);
    p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, shown);
  } else {
    drawText(p, text, Qt::AlignLeft | Qt::AlignVCenter, shown, c, colours);
  }
}

void paintOther(QPainter& p, const ControlView& c, const AreaColours& colours, const QRect& r, int d) {
  p.fillRect(r, toColour(colours.fill));
  // A class with no painter of its own still gets a grey frame and its text, so that its place in
  // the window shows.
  border(p, r, d, disabledText());
  drawText(p, r, Qt::AlignCenter, qtext(c.text), c, colours);
}

}  // namespace

QColor toColour(COLORREF colour) { return QColor(GetRValue(colour), GetGValue(colour), GetBValue(colour)); }

QColor disabledText() { return QColor(128, 128, 128); }

void paintControl(QPainter& p, const ControlView& c, const AreaColours& colours, const QRect& r, int d) {
  if (!c.visible || r.isEmpty()) return;
  // The painters leave their pen, brush and hints as they last set them, and the restore at the
  // end undoes that. paintEdit and paintListBox replace this clip with a smaller one for a while,
  // inside a save and restore of their own.
  p.save();
  p.setClipRect(r);
  switch (kindOf(c)) {
    case ControlKind::text:
      paintText(p, c, colours, r);
      break;
    case ControlKind::image:
      paintImage(p, c, colours, r, d);
      break;
    case ControlKind::groupBox:
      paintGroupBox(p, c, colours, r, d);
      break;
    case ControlKind::checkBox:
      paintCheckable(p, c, colours, r, d, false);
      break;
    case ControlKind::radioButton:
      paintCheckable(p, c, colours, r, d, true);
      break;
    case ControlKind::pushButton:
      paintPushButton(p, c, colours, r, d);
      break;
    case ControlKind::edit:
      paintEdit(p, c, colours, r, d);
      break;
    case ControlKind::listBox:
      paintListBox(p, c, colours, r, d);
      break;
    case ControlKind::comboBox:
      paintComboBox(p, c, colours, r, d);
      break;
    case ControlKind::other:
      paintOther(p, c, colours, r, d);
      break;
  }
  p.restore();
}

// Gives an index in UTF-16 units into c.text, laid out as a single line. The font comes from
// deviceFont, so the result matches the picture when the painter was given the same font.
int editCaretAt(const ControlView& c, const QRect& rect, int density, int x) {
  const QString text = qtext(c.text);
  const QFontMetrics m(deviceFont(density));
  const QRect inside = editInside(rect, density);
  // The scroll depends on where the caret is now, so c has to be the state that was on screen at
  // the click, before selectionEnd moves.
  const int left = singleLineLeft(m, inside, text, c.selectionEnd);
  int at = 0;
  // Past the middle of a character, the caret goes after it.
  while (at < text.size()) {
    // A surrogate pair is passed in one step, so that the caret never lands between its halves.
    const int next = at + (text.at(at).isHighSurrogate() && at + 1 < text.size() ? 2 : 1);
    // Both edges are measured as widths of the text from its start, not added up from single
    // characters, so spacing between characters counts. With the text at 10 and characters 8 wide,
    // an x of 13 gives 0 and an x of 14 gives 1.
    const int middle = left + (m.horizontalAdvance(text.left(at)) + m.horizontalAdvance(text.left(next))) / 2;
    if (x < middle) break;
    at = next;
  }
  return at;
}

}  // namespace views::qt
