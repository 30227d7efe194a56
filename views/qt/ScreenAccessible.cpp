/*
 * Presents the painted screen to assistive tools as a tree. The screen widget is the parent; its
 * children are the front dialog's visible controls or, while a message box is up, the box's text
 * and buttons. accessibleItems derives that list from the current scene, and AccessibleItems keeps
 * one registered interface for each item until the item leaves it. An interface stores only its
 * item's key and looks the control up at each query, so its answers follow the scene. sceneChanged
 * has to follow a new scene, to drop stale interfaces and announce differences.
 */
#include "views/qt/ScreenAccessible.h"

#include <QAccessibleActionInterface>
#include <QPointer>
#include <QWindow>
#include <algorithm>

#include "device/winuser.h"
#include "views/qt/DeviceInput.h"
#include "views/qt/ScreenWidget.h"

namespace views::qt {
namespace {

// Searches the front window only. The pointer leads into the current scene, so it must not be kept
// past the next one.
const platform::ControlView* controlOf(const ScreenWidget& screen, HWND handle) {
  const SceneWindow* front = screen.scene().frontWindow();
  if (!front) return nullptr;
  for (const auto& c : front->view.controls) {
    if (c.handle == handle) return &c;
  }
  return nullptr;
}

QString plain(const std::u16string& text) {
  QString out = QString::fromStdU16String(text);
  out.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  // An ampersand marks a mnemonic on the device; "&&" is one ampersand.
  out.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
  // Doubled ampersands are parked as \x01 by now, so those left are mnemonic marks: "&Save &&
  // exit" becomes "Save & exit".
  out.remove(QLatin1Char('&'));
  out.replace(QStringLiteral("\x01"), QStringLiteral("&"));
  return out;
}

bool isImage(const platform::ControlView& c) { return c.className == "static" && c.image != 0; }

QAccessible::Role roleOf(const platform::ControlView& c) {
  if (c.className == "edit") return QAccessible::EditableText;
  if (c.className == "listbox") return QAccessible::List;
  if (c.className == "combobox") return QAccessible::ComboBox;
  if (c.className == "static") return isImage(c) ? QAccessible::Graphic : QAccessible::StaticText;
  if (c.className != "button") return QAccessible::Client;
  // The type is compared after masking, because the style also carries unrelated bits such as
  // WS_TABSTOP.
  switch (c.style & BS_TYPEMASK) {
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX:
    case BS_3STATE:
    case BS_AUTO3STATE:
      return QAccessible::CheckBox;
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON:
      return QAccessible::RadioButton;
    case BS_GROUPBOX:
      return QAccessible::Grouping;
    default:
      return QAccessible::Button;
  }
}

// A picture or an empty static names nothing. nameOf treats the two differently: an empty static
// leaves the earlier label standing, a picture ends it.
bool labelsOthers(const platform::ControlView& c) { return c.className == "static" && !isImage(c) && !c.text.empty(); }

// What an edit or a list is called: its own text for the rest, else the label before it in
// template order, as a person reads the dialog.
QString nameOf(const ScreenWidget& screen, const platform::ControlView& c) {
  const QAccessible::Role role = roleOf(c);
  if (role != QAccessible::EditableText && role != QAccessible::List && role != QAccessible::ComboBox) return plain(c.text);
  const SceneWindow* front = screen.scene().frontWindow();
  if (!front) return {};
  const platform::ControlView* label = nullptr;
  for (const auto& other : front->view.controls) {
    if (other.handle == c.handle) break;
    // A hidden control neither gives a label nor comes between a label and its field.
    if (!other.visible) continue;
    // A label serves only the field right after it: for "Name:", edit, edit, the first edit is
    // called "Name:" and the second has no name, since the first edit clears the label.
    label = labelsOthers(other) ? &other : (roleOf(other) == QAccessible::StaticText ? label : nullptr);
  }
  return label ? plain(label->text) : QString();
}

// A list with nothing selected, or with an index outside its items, has an empty value.
QString valueOf(const platform::ControlView& c) {
  if (c.className == "edit" || c.className == "combobox") return plain(c.text);
  if (c.className == "listbox" && c.selected >= 0 && c.selected < static_cast<int>(c.items.size())) {
    return plain(c.items[static_cast<std::size_t>(c.selected)]);
  }
  return {};
}

QString boxButtonName(int result) { return result == IDCANCEL ? QStringLiteral("Cancel") : QStringLiteral("OK"); }

// One child of the screen, identified by its item alone. It has no QObject behind it, so
// QAccessible knows it by a registered id and owns it from then on.
class ItemAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
 public:
  ItemAccessible(ScreenWidget* screen, AccessibleItem item) : screen_(screen), item_(item) {}

  // Validity follows the scene, not the control: a control hidden, or covered by a message box, is
  // no longer listed and so counts as invalid.
  bool isValid() const override {
    if (!screen_) return false;
    const auto items = accessibleItems(*screen_);
    return std::find(items.begin(), items.end(), item_) != items.end();
  }
  QObject* object() const override { return nullptr; }
  // The native window handle belongs to the top-level window, and is null until that has been
  // created.
  QWindow* window() const override { return screen_ ? screen_->window()->windowHandle() : nullptr; }
  QVector<QPair<QAccessibleInterface*, QAccessible::Relation>> relations(QAccessible::Relation) const override { return {}; }
  QAccessibleInterface* focusChild() const override { return nullptr; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
  QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(screen_.data()); }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  void setText(QAccessible::Text, const QString&) override {}

  QString text(QAccessible::Text t) const override {
    if (!screen_) return {};
    if (item_.kind == AccessibleItem::Kind::boxText) {
      const auto& box = screen_->scene().messageBox;
      // A tool may still hold this interface after the box has closed, so the box is tested before
      // its text is read.
      return box && t == QAccessible::Name ? plain(box->text) : QString();
    }
    if (item_.kind == AccessibleItem::Kind::boxButton) return t == QAccessible::Name ? boxButtonName(item_.boxResult) : QString();
    const platform::ControlView* c = controlOf(*screen_, item_.control);
    if (!c) return {};
    if (t == QAccessible::Name) return nameOf(*screen_, *c);
    if (t == QAccessible::Value) return valueOf(*c);
    return {};
  }

  QRect rect() const override {
    if (!screen_) return {};
    // Stays empty when the item matches nothing, and an empty rectangle contains no point, so
    // childAt passes over it.
    QRect r;
    const ScreenLayout& l = screen_->layout();
    if (item_.kind == AccessibleItem::Kind::boxText) r = l.boxText;
    for (const auto& [id, place] : l.boxButtons) {
      if (item_.kind == AccessibleItem::Kind::boxButton && id == item_.boxResult) r = place;
    }
    const SceneWindow* front = screen_->scene().frontWindow();
    const platform::ControlView* c = controlOf(*screen_, item_.control);
    if (item_.kind == AccessibleItem::Kind::control && c && front) r = screenRect(front->view, *c);
    const int s = screen_->scale();
    // Layout places are in device pixels. At scale 2 with origin (10, 20), a 30 by 8 place at (5,
    // 6) becomes 60 by 16 at (20, 32) in the widget, which is then mapped to the desktop.
    return QRect(screen_->mapToGlobal(screen_->origin() + r.topLeft() * s), r.size() * s);
  }

  QAccessible::Role role() const override {
    if (item_.kind == AccessibleItem::Kind::boxText) return QAccessible::StaticText;
    if (item_.kind == AccessibleItem::Kind::boxButton) return QAccessible::Button;
    const platform::ControlView* c = screen_ ? controlOf(*screen_, item_.control) : nullptr;
    return c ? roleOf(*c) : QAccessible::NoRole;
  }

  QAccessible::State state() const override {
    QAccessible::State s;
    if (!screen_) {
      s.invalid = true;
      return s;
    }
    if (item_.kind == AccessibleItem::Kind::boxText) {
      s.readOnly = true;
      return s;
    }
    if (item_.kind == AccessibleItem::Kind::boxButton) {
      s.focusable = true;
      return s;
    }
    const platform::ControlView* c = controlOf(*screen_, item_.control);
    // The control left the front window; this agrees with role, which gives NoRole then.
    if (!c) {
      s.invalid = true;
      return s;
    }
    const QAccessible::Role r = roleOf(*c);
    s.disabled = !c->enabled;
    s.invisible = !c->visible;
    // Edits and lists count as focusable even without a tab stop.
    s.focusable = (c->style & WS_TABSTOP) != 0 || r == QAccessible::EditableText || r == QAccessible::List;
    // The device's focus counts only while the desktop's own focus is on the screen; otherwise two
    // things would claim it at once.
    s.focused = c->focused && screen_->hasFocus();
    s.checkable = r == QAccessible::CheckBox || r == QAccessible::RadioButton;
    s.checked = c->checked;
    // For an edit, editable and readOnly are opposites, both taken from ES_READONLY.
    s.editable = r == QAccessible::EditableText && !(c->style & ES_READONLY);
    s.readOnly = r == QAccessible::StaticText || (r == QAccessible::EditableText && (c->style & ES_READONLY));
    s.multiLine = r == QAccessible::EditableText && (c->style & ES_MULTILINE);
    s.defaultButton = r == QAccessible::Button && (c->style & BS_TYPEMASK) == BS_DEFPUSHBUTTON;
    return s;
  }

  // The cast must come before the conversion to void*, because the action base lies at a different
  // address from the object's first base.
  void* interface_cast(QAccessible::InterfaceType type) override {
    return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
  }

  QStringList actionNames() const override {
    const QAccessible::Role r = role();
    if (r == QAccessible::Button || r == QAccessible::CheckBox || r == QAccessible::RadioButton) return {pressAction()};
    if (r == QAccessible::EditableText || r == QAccessible::List || r == QAccessible::ComboBox) return {setFocusAction()};
    return {};
  }
  void doAction(const QString& name) override {
    // A name not offered for the present role is ignored. That also covers a control that is gone,
    // whose NoRole offers no actions.
    if (!screen_ || !actionNames().contains(name)) return;
    if (item_.kind == AccessibleItem::Kind::boxButton) {
      // The result is copied because the action may run later, when this interface may already be
      // deleted.
      screen_->submitAction([result = item_.boxResult] { return input::answerBox(result); });
      return;
    }
    const platform::ControlView* c = controlOf(*screen_, item_.control);
    if (!c) return;
    // An edit is given the focus through its selection, while a list or combo box is tapped like a
    // button. The id is copied, since the scene that c points into may be replaced before the
    // action runs.
    if (name == setFocusAction() && c->className == "edit") {
      screen_->submitAction([id = c->id] { return platform::input::selectText(id, -1, -1); });
    } else {
      screen_->submitAction([id = c->id] { return input::tapControl(id); });
    }
  }
  QStringList keyBindingsForAction(const QString&) const override { return {}; }

 private:
  // Turns null when the widget is destroyed, which is why the methods test it before use.
  QPointer<ScreenWidget> screen_;
  AccessibleItem item_;
};

// Returning null for other objects lets Qt go on to its other factories.
QAccessibleInterface* screenFactory(const QString&, QObject* object) {
  auto* screen = qobject_cast<ScreenWidget*>(object);
  return screen ? new ScreenAccessible(screen) : nullptr;
}

}  // namespace

std::vector<AccessibleItem> accessibleItems(const ScreenWidget& screen) {
  std::vector<AccessibleItem> items;
  const Scene& scene = screen.scene();
  // An open box hides the dialog's controls from tools.
  if (scene.messageBox) {
    items.push_back({AccessibleItem::Kind::boxText, nullptr, 0});
    for (const auto& [id, place] : screen.layout().boxButtons) items.push_back({AccessibleItem::Kind::boxButton, nullptr, id});
    return items;
  }
  const SceneWindow* front = scene.frontWindow();
  // Other kinds of front window have no children here, so a tool sees just the screen itself.
  if (!front || front->kind != SceneWindowKind::dialog) return items;
  for (const auto& c : front->view.controls) {
    if (c.visible) items.push_back({AccessibleItem::Kind::control, c.handle, 0});
  }
  return items;
}

ScreenAccessible::ScreenAccessible(ScreenWidget* screen) : QAccessibleWidget(screen, QAccessible::Client) {}

// The cast holds because the constructor accepts nothing but a ScreenWidget.
ScreenWidget* ScreenAccessible::screen() const { return static_cast<ScreenWidget*>(widget()); }

QString ScreenAccessible::text(QAccessible::Text t) const {
  if (t != QAccessible::Name) return QAccessibleWidget::text(t);
  const Scene& scene = screen()->scene();
  if (scene.messageBox) return plain(scene.messageBox->caption);
  // With no front window there is no title, so the screen gets a fixed name instead of an empty
  // one.
  return scene.front ? plain(scene.title) : QStringLiteral("Phone screen");
}

int ScreenAccessible::childCount() const { return static_cast<int>(accessibleItems(*screen()).size()); }

QAccessibleInterface* ScreenAccessible::child(int index) const {
  const auto items = accessibleItems(*screen());
  // The list is derived anew at each call, so an index a tool remembers may be past its end by
  // now.
  if (index < 0 || index >= static_cast<int>(items.size())) return nullptr;
  return screen()->accessibleItems().interfaceFor(items[static_cast<std::size_t>(index)]);
}

int ScreenAccessible::indexOfChild(const QAccessibleInterface* child) const {
  const auto items = accessibleItems(*screen());
  for (std::size_t i = 0; i < items.size(); ++i) {
    // Comparing pointers works because interfaceFor returns the same object for an item as long as
    // it is registered.
    if (screen()->accessibleItems().interfaceFor(items[i]) == child) return static_cast<int>(i);
  }
  return -1;
}

QAccessibleInterface* ScreenAccessible::focusChild() const {
  const platform::ControlView* c = screen()->scene().focusedControl();
  // While a box is up the dialog's controls are not children, so none of them may be reported as
  // focused.
  if (!c || screen()->scene().messageBox) return nullptr;
  return screen()->accessibleItems().interfaceFor({AccessibleItem::Kind::control, c->handle, 0});
}

QAccessibleInterface* ScreenAccessible::childAt(int x, int y) const {
  for (int i = 0; i < childCount(); ++i) {
    QAccessibleInterface* c = child(i);
    // The coordinates are the desktop's, as rect maps to them. Where children overlap, the first
    // in control order is returned.
    if (c && c->rect().contains(x, y)) return c;
  }
  return nullptr;
}

// QAccessible holds the interfaces by id and would keep them after this map is gone.
AccessibleItems::~AccessibleItems() {
  for (const auto& [item, id] : ids_) QAccessible::deleteAccessibleInterface(id);
}

QAccessibleInterface* AccessibleItems::interfaceFor(const AccessibleItem& item) {
  const auto known = ids_.find(item);
  if (known != ids_.end()) return QAccessible::accessibleInterface(known->second);
  auto* created = new ItemAccessible(screen_, item);
  // Registering hands the object to QAccessible; the id kept here is what finds it again and
  // deletes it.
  ids_[item] = QAccessible::registerAccessibleInterface(created);
  return created;
}

// Works in a fixed order: drop what has gone, announce a changed list, then changed names and
// values, and the focus last, so that events name only items still present.
void AccessibleItems::sceneChanged() {
  const std::vector<AccessibleItem> items = accessibleItems(*screen_);
  for (auto it = ids_.begin(); it != ids_.end();) {
    if (std::find(items.begin(), items.end(), it->first) != items.end()) {
      ++it;
      continue;
    }
    // The remembered texts go too, so an item that returns later is met as new and not compared
    // with its old words.
    said_.erase(it->first);
    QAccessible::deleteAccessibleInterface(it->second);
    it = ids_.erase(it);
  }
  // A different order counts as a change, [A, B] to [B, A] for instance; a new text alone does
  // not.
  if (items != shown_) {
    shown_ = items;
    QAccessibleEvent reorder(screen_, QAccessible::ObjectReorder);
    QAccessible::updateAccessibility(&reorder);
  }
  for (const AccessibleItem& item : items) {
    // Also creates the interface of an item met for the first time.
    QAccessibleInterface* iface = interfaceFor(item);
    const std::pair<QString, QString> now{iface->text(QAccessible::Name), iface->text(QAccessible::Value)};
    const auto before = said_.find(item);
    // A first sight has nothing to compare with and is only recorded. Typing 12 into 123 in an
    // edit announces a value alone, because an edit's name comes from its label.
    if (before != said_.end() && before->second.first != now.first) {
      QAccessibleEvent named(iface, QAccessible::NameChanged);
      QAccessible::updateAccessibility(&named);
    }
    if (before != said_.end() && before->second.second != now.second) {
      QAccessibleValueChangeEvent valued(iface, now.second);
      QAccessible::updateAccessibility(&valued);
    }
    said_[item] = now;
  }
  const platform::ControlView* focused = screen_->scene().focusedControl();
  // The null handle only fills the key when nothing is focused; it is not announced, since any is
  // false then.
  const AccessibleItem focus{AccessibleItem::Kind::control, focused ? focused->handle : nullptr, 0};
  const bool any = focused && !screen_->scene().messageBox;
  // Announced when the focus moved or when there was none before. A message box makes any false,
  // so once it closes the same control is announced again.
  if (any && screen_->hasFocus() && (!anyFocused_ || !(focus == focused_))) {
    QAccessibleEvent event(interfaceFor(focus), QAccessible::Focus);
    QAccessible::updateAccessibility(&event);
  }
  focused_ = focus;
  anyFocused_ = any;
}

void installScreenAccessibility() {
  // A local static is initialised once, so repeated calls install a single factory; the comma
  // supplies the value, as installFactory returns none.
  static const bool installed = (QAccessible::installFactory(screenFactory), true);
  (void)installed;
}

}  // namespace views::qt
