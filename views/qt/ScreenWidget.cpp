/*
 * Shows a scene enlarged by a whole number and turns mouse, keyboard and input method events into
 * actions for the sink. The handlers themselves change only the keyboard focus and what is opened
 * on the screen; the effect of an action appears when setScene brings a new scene. The layout
 * points into the current scene, so relayout must follow each change of the scene or of the opened
 * part, before anything paints or hit-tests. Positions are divided by the scale on the way in, and
 * painting is multiplied by it on the way out.
 */
#include "views/qt/ScreenWidget.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "device/winuser.h"
#include "platform/Input.h"
#include "views/qt/ControlPainter.h"
#include "views/qt/DeviceInput.h"
#include "views/qt/ScreenAccessible.h"
#include "views/qt/ScreenPainter.h"

namespace views::qt {
namespace {

using platform::input::Key;

// An empty result lets keyPressEvent go on to its other meanings for the key.
std::optional<Key> deviceKey(int qtKey) {
  switch (qtKey) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return Key::returnKey;
    case Qt::Key_Left:
      return Key::left;
    case Qt::Key_Up:
      return Key::up;
    case Qt::Key_Right:
      return Key::right;
    case Qt::Key_Down:
      return Key::down;
    default:
      return std::nullopt;
  }
}

// The desktop keyboard's editing keys, for the focused edit.
std::optional<input::EditKey> editKeyOf(const QKeyEvent* event) {
  // Tested as the platform's shortcut, before the plain keys, because its key depends on the
  // desktop.
  if (event->matches(QKeySequence::SelectAll)) return input::EditKey::selectAll;
  switch (event->key()) {
    case Qt::Key_Home:
      return input::EditKey::home;
    case Qt::Key_End:
      return input::EditKey::end;
    case Qt::Key_Backspace:
      return input::EditKey::eraseBack;
    case Qt::Key_Delete:
      return input::EditKey::eraseForward;
    default:
      return std::nullopt;
  }
}

// Keys such as Tab or Escape can deliver a control character as their text, and a modifier alone
// delivers none; neither counts as typing.
bool printable(const QString& text) {
  if (text.isEmpty()) return false;
  for (QChar c : text) {
    if (c.category() == QChar::Other_Control) return false;
  }
  return true;
}

}  // namespace

ScreenWidget::ScreenWidget(ActionSink sink, QWidget* parent)
    : QWidget(parent),
      sink_(std::move(sink)),
      scene_(std::make_shared<Scene>()),
      accessible_(std::make_unique<AccessibleItems>(this)) {
  installScreenAccessibility();
  setAccessibleName(QStringLiteral("Phone screen"));
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_InputMethodEnabled, true);
  // Promises Qt that paintEvent covers every pixel, so nothing is erased beforehand; this is why
  // the area around the screen is filled too.
  setAttribute(Qt::WA_OpaquePaintEvent, true);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

// Defined here because AccessibleItems is a complete type in this file, as destroying its
// unique_ptr requires.
ScreenWidget::~ScreenWidget() = default;

// The scene must not be null. Its size is compared before the old one is let go, and assistive
// technology is told last, when scene and layout are both new.
void ScreenWidget::setScene(std::shared_ptr<const Scene> scene) {
  const bool resized = scene->screen.width != scene_->screen.width || scene->screen.height != scene_->screen.height;
  scene_ = std::move(scene);
  relayout();
  if (resized) {
    updateGeometry();
    fitScale();
  }
  setCursor(scene_->waitCursor ? Qt::WaitCursor : Qt::ArrowCursor);
  update();
  accessible_->sceneChanged();
}

void ScreenWidget::focusInEvent(QFocusEvent* event) {
  QWidget::focusInEvent(event);
  // The scene is the same, but AccessibleItems looks again now that the widget has the keyboard
  // focus.
  accessible_->sceneChanged();
}

// Refusing keeps Qt from moving the focus on Tab, so the key reaches keyPressEvent and goes to the
// device.
bool ScreenWidget::focusNextPrevChild(bool) { return false; }

void ScreenWidget::showWait(bool wait) {
  if (wait == scene_->waitCursor) return;
  // The scene is shared and const, so the change is made in a copy. Its elements have new
  // addresses, which is why relayout follows.
  auto scene = std::make_shared<Scene>(*scene_);
  scene->waitCursor = wait;
  scene_ = std::move(scene);
  relayout();
  setCursor(wait ? Qt::WaitCursor : Qt::ArrowCursor);
  // repaint() draws before it returns, while update() would wait for the event loop.
  if (isVisible()) repaint();
}

void ScreenWidget::setScale(int scale) {
  // The preferred scale feeds sizeHint and survives later resizes; fitScale changes only the scale
  // in use.
  preferredScale_ = std::max(1, scale);
  scale_ = preferredScale_;
  updateGeometry();
  update();
}

QSize ScreenWidget::sizeHint() const {
  return QSize(scene_->screen.width * preferredScale_, scene_->screen.height * preferredScale_);
}

QSize ScreenWidget::minimumSizeHint() const { return QSize(scene_->screen.width, scene_->screen.height); }

void ScreenWidget::resizeEvent(QResizeEvent*) { fitScale(); }

void ScreenWidget::fitScale() {
  const int w = scene_->screen.width;
  const int h = scene_->screen.height;
  if (w <= 0 || h <= 0 || width() <= 0 || height() <= 0) return;
  // The largest whole scale that fits both ways, at least 1: a 240 by 320 screen in 500 by 1000
  // gives min(2, 3) = 2.
  const int fits = std::max(1, std::min(width() / w, height() / h));
  if (fits == scale_) return;
  scale_ = fits;
  update();
  if (scaleChanged_) scaleChanged_(scale_);
}

// Centres the screen: 480 drawn pixels in a width of 500 start at 10. A widget smaller than the
// screen starts it at 0.
QPoint ScreenWidget::origin() const {
  const QSize drawn(scene_->screen.width * scale_, scene_->screen.height * scale_);
  return QPoint(std::max(0, (width() - drawn.width()) / 2), std::max(0, (height() - drawn.height()) / 2));
}

QPoint ScreenWidget::toWidget(QPoint devicePoint) const {
  // Adds half a scaled pixel to hit the middle of the device pixel, 1 at scale 3.
  return origin() + devicePoint * scale_ + QPoint(scale_ / 2, scale_ / 2);
}

QImage ScreenWidget::image() {
  // The image starts with undefined pixels, which is fine because paintScreen first fills the
  // whole screen.
  QImage out(QSize(scene_->screen.width * scale_, scene_->screen.height * scale_), QImage::Format_RGB32);
  QPainter p(&out);
  p.scale(scale_, scale_);
  paintScreen(p, *scene_, layout_);
  return out;
}

void ScreenWidget::relayout() {
  // What a person opened closes when it is no longer there to show.
  if (opened_.comboBox) {
    const SceneWindow* front = scene_->frontWindow();
    bool still = false;
    if (front) {
      for (const auto& c : front->view.controls) still = still || (c.handle == opened_.comboBox && c.visible && c.enabled);
    }
    if (!still || scene_->messageBox) opened_.comboBox = nullptr;
  }
  layout_ = layoutScreen(*scene_, opened_);
  // Whether a menu shows is known only after laying out: its button may be gone, have no items, or
  // be blocked by a message box.
  if (opened_.menuButton >= 0 && layout_.menu.isEmpty()) {
    opened_.menuButton = -1;
    layout_ = layoutScreen(*scene_, opened_);
  }
}

void ScreenWidget::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QPoint at = origin();
  const QRect drawn(at, QSize(scene_->screen.width * scale_, scene_->screen.height * scale_));
  // Around the screen: the phone's case.
  const QRegion around = QRegion(rect()).subtracted(drawn);
  for (const QRect& r : around) p.fillRect(r, QColor(48, 48, 52));
  // Moved before scaling, so the origin counts in widget pixels.
  p.translate(at);
  p.scale(scale_, scale_);
  paintScreen(p, *scene_, layout_);
}

void ScreenWidget::submit(DeviceAction action) {
  // Without a sink the action is dropped.
  if (sink_) sink_(std::move(action));
}

void ScreenWidget::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  setFocus(Qt::MouseFocusReason);
  const QPointF local = event->position() - QPointF(origin());
  // Checked before the conversion, which rounds towards zero and would turn a press just outside
  // the left or top edge into column or row 0.
  if (local.x() < 0 || local.y() < 0) return;
  const QPoint at(static_cast<int>(local.x()) / scale_, static_cast<int>(local.y()) / scale_);
  press(at);
  // press changes only what is opened; this brings the layout in line with it.
  relayout();
  update();
}

// Asks the parts from the topmost down. The first that returns true has used up the press, even if
// it submitted nothing.
void ScreenWidget::press(QPoint at) {
  if (pressMessageBox(at)) return;
  if (pressOpenParts(at)) return;
  if (pressTopBar(at)) return;
  if (pressMenuBar(at)) return;
  pressControl(at);
}

// A message box is modal over the whole screen: only its buttons and the title bar's OK answer.
bool ScreenWidget::pressMessageBox(QPoint at) {
  if (!scene_->messageBox) return false;
  for (const auto& [id, r] : layout_.boxButtons) {
    // The id is copied into the action, which may run after this layout is gone.
    if (r.contains(at)) submit([id = id] { return input::answerBox(id); });
  }
  if (layout_.done.contains(at)) submit(input::tapDone);
  // Presses elsewhere are swallowed, so nothing behind the box reacts.
  return true;
}

bool ScreenWidget::pressOpenParts(QPoint at) {
  if (!layout_.menu.isEmpty()) {
    // Any press closes the menu, but layout_ keeps its items until the caller's relayout, so the
    // loop can still test them.
    opened_.menuButton = -1;
    for (const LaidMenuItem& item : layout_.menuItems) {
      if (!item.rect.contains(at)) continue;
      const platform::MenuEntry& e = *item.entry;
      // Separators, disabled entries and pop-up headings close the menu without choosing anything.
      if (!e.separator && e.enabled && e.popup.empty()) submit([id = e.id] { return input::chooseMenu(id); });
    }
    return true;
  }
  if (layout_.comboBox) {
    const platform::ControlView& c = *layout_.comboBox;
    opened_.comboBox = nullptr;
    for (const LaidLine& line : layout_.comboLines) {
      // Id and index are copied, since c belongs to a scene that may be replaced before the action
      // runs.
      if (line.rect.contains(at)) submit([id = c.id, index = line.index] { return input::selectLine(id, index); });
    }
    return true;
  }
  return false;
}

bool ScreenWidget::pressTopBar(QPoint at) {
  if (!layout_.topBar.contains(at)) return false;
  if (layout_.done.contains(at)) {
    submit(input::tapDone);
    return true;
  }
  for (const auto& [id, r] : layout_.tray) {
    if (r.contains(at)) submit([id = id] { return input::tapTray(static_cast<int>(id)); });
  }
  return true;
}

bool ScreenWidget::pressMenuBar(QPoint at) {
  if (!layout_.menuBar) return false;
  for (std::size_t i = 0; i < layout_.menuButtons.size(); ++i) {
    if (!layout_.menuButtons[i].contains(at)) continue;
    pressMenuButton(i);
    return true;
  }
  // A press on the bar beside its buttons is used up; one outside it goes on to the controls.
  return toRect(layout_.menuBar->view.rect).contains(at);
}

void ScreenWidget::pressMenuButton(std::size_t index) {
  // The soft keys pass 0 or 1 without knowing how many buttons there are, so the index is checked
  // here.
  if (!layout_.menuBar || index >= layout_.menuBar->buttons.size()) return;
  const SceneMenuButton& b = layout_.menuBar->buttons[index];
  if (!b.enabled) return;
  // A drop-down button without items falls through and sends its own command.
  if (b.dropDown && !b.items.empty()) {
    opened_.menuButton = static_cast<int>(index);
  } else {
    submit([id = b.command] { return input::chooseMenu(id); });
  }
}

void ScreenWidget::pressControl(QPoint at) {
  const SceneWindow* front = scene_->frontWindow();
  if (!front || front->kind != SceneWindowKind::dialog || !toRect(front->view.rect).contains(at)) return;
  for (const auto& c : front->view.controls) {
    const QRect r = screenRect(front->view, c);
    // The first visible control in list order that contains the point takes the press.
    if (!c.visible || !r.contains(at)) continue;
    if (c.className == "listbox" && c.enabled) {
      const int line = c.itemHeight > 0 ? c.itemHeight : layout_.lineHeight;
      // The density is the border's width. With rows of 13, top index 5 and a press 30 pixels down
      // at density 1, (30 - 1) / 13 = 2 gives item 7.
      const int index = c.topIndex + (at.y() - r.top() - scene_->density) / std::max(1, line);
      if (index >= 0 && index < static_cast<int>(c.items.size())) {
        submit([id = c.id, index] { return input::selectLine(id, index); });
      } else {
        // Below the last item the press is a plain tap and selects no line.
        submit([id = c.id] { return input::tapControl(id); });
      }
    } else if (c.className == "combobox" && c.enabled && at.y() < r.top() + comboFieldHeight(r, scene_->density)) {
      submit([id = c.id] { return input::tapControl(id); });
      // The list shows once mousePressEvent lays out again.
      opened_.comboBox = c.handle;
    } else if (c.className == "combobox") {
      continue;  // below its field a closed drop-down list box is not there
    } else if (c.className == "edit" && c.enabled && !(c.style & ES_MULTILINE)) {
      // The caret goes where the click is.
      submit([id = c.id] { return input::tapControl(id); });
      const int caret = editCaretAt(c, r, scene_->density, at.x());
      // The same position for both ends means a caret with nothing selected.
      submit([id = c.id, caret] { return platform::input::selectText(id, caret, caret); });
    } else {
      submit([id = c.id] { return input::tapControl(id); });
    }
    return;
  }
}

void ScreenWidget::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    // Escape only closes what is open here; the device is sent nothing.
    opened_ = {};
    relayout();
    update();
    return;
  }
  if (auto key = deviceKey(event->key())) {
    if (layout_.comboBox || !layout_.menu.isEmpty()) {
      // An open menu or list closes first, but the key still goes to the device.
      opened_ = {};
      relayout();
      update();
    }
    submit([k = *key] { return input::pressKey(k); });
    return;
  }
  // F1 and F2 are the phone's soft keys: the menu bar's left and right buttons.
  if ((event->key() == Qt::Key_F1 || event->key() == Qt::Key_F2) && !scene_->messageBox) {
    // Remembered before the reset below, so that either soft key closes an open menu instead of
    // opening another.
    const bool again = opened_.menuButton >= 0;
    opened_ = {};
    relayout();
    if (!again) pressMenuButton(event->key() == Qt::Key_F1 ? 0 : 1);
    relayout();
    update();
    return;
  }
  if (event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab) {
    // Qt usually reports Shift+Tab as Backtab; a Tab with Shift counts as the same.
    const bool back = event->key() == Qt::Key_Backtab || (event->modifiers() & Qt::ShiftModifier);
    if (event->modifiers() & Qt::ControlModifier) {
      // Ctrl+Tab is the way out of the widget. The base version is named because the override
      // refuses to move the focus.
      QWidget::focusNextPrevChild(!back);
      return;
    }
    submit([back] { return platform::input::tab(back); });
    return;
  }
  // Space presses the focused button, as on the device's keyboard.
  if (event->key() == Qt::Key_Space && scene_->focusedControl() && scene_->focusedControl()->className == "button") {
    submit([id = scene_->focusedControl()->id] { return input::tapControl(id); });
    return;
  }
  if (const auto edit = editKeyOf(event)) {
    submit([k = *edit] { return input::editKey(k); });
    return;
  }
  if (event->matches(QKeySequence::Paste)) {
    const QString pasted = QGuiApplication::clipboard()->text();
    if (!pasted.isEmpty()) typed(pasted);
    return;
  }
  // Combinations with Ctrl, Alt or Meta are not typed text and go on to QWidget.
  if (printable(event->text()) && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
    typed(event->text());
    return;
  }
  QWidget::keyPressEvent(event);
}

void ScreenWidget::inputMethodEvent(QInputMethodEvent* event) {
  // Only committed text is sent; a composition still in progress is not shown.
  if (!event->commitString().isEmpty()) typed(event->commitString());
  event->accept();
}

void ScreenWidget::typed(const QString& text) {
  // The text is captured as its own UTF-16 copy, so the action does not depend on the event.
  submit([typed = text.toStdU16String()] { return input::typeText(typed); });
}

QVariant ScreenWidget::inputMethodQuery(Qt::InputMethodQuery query) const {
  switch (query) {
    case Qt::ImEnabled:
      // Input methods are on only while an edit has the device's focus.
      return scene_->focusedControl() && scene_->focusedControl()->className == "edit";
    case Qt::ImCursorRectangle: {
      const platform::ControlView* c = scene_->focusedControl();
      const SceneWindow* front = scene_->frontWindow();
      if (!c || !front) return QRect();
      const QRect r = screenRect(front->view, *c);
      // Gives the whole focused control, not the caret, converted from device to widget pixels by
      // scale and origin.
      return QRect(origin() + r.topLeft() * scale_, r.size() * scale_);
    }
    case Qt::ImHints:
      return static_cast<int>(Qt::ImhNone);
    default:
      return QWidget::inputMethodQuery(query);
  }
}

}  // namespace views::qt
