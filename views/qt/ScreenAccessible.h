#pragma once
// The device's screen for assistive technology: the screen is a client whose children are
// the controls of the front dialog in template order (or the message box in front: its text
// and its buttons), each with its name, role, state and value, and an action that presses it.
// Read from the scene the screen shows, so that a screen reader never calls into the program.

#include <QAccessibleWidget>
#include <map>
#include <tuple>
#include <vector>

#include "device/types.h"

namespace views::qt {

class ScreenWidget;

// One thing on the screen a person can perceive: a control, or a part of the message box.
struct AccessibleItem {
  enum class Kind { control, boxText, boxButton };
  Kind kind = Kind::control;
  HWND control = nullptr;
  int boxResult = 0;  // IDOK or IDCANCEL
  bool operator<(const AccessibleItem& o) const {
    return std::tie(kind, control, boxResult) < std::tie(o.kind, o.control, o.boxResult);
  }
  bool operator==(const AccessibleItem& o) const { return !(*this < o) && !(o < *this); }
};

// The screen's children as it shows them now.
std::vector<AccessibleItem> accessibleItems(const ScreenWidget& screen);

class ScreenAccessible : public QAccessibleWidget {
 public:
  explicit ScreenAccessible(ScreenWidget* screen);

  QString text(QAccessible::Text t) const override;
  int childCount() const override;
  QAccessibleInterface* child(int index) const override;
  int indexOfChild(const QAccessibleInterface* child) const override;
  QAccessibleInterface* focusChild() const override;
  QAccessibleInterface* childAt(int x, int y) const override;

 private:
  ScreenWidget* screen() const;
};

// Keeps one interface per item while it is shown and tells assistive technology what changed:
// the focus, a text, the items themselves.
class AccessibleItems {
 public:
  explicit AccessibleItems(ScreenWidget* screen) : screen_(screen) {}
  ~AccessibleItems();
  AccessibleItems(const AccessibleItems&) = delete;
  AccessibleItems& operator=(const AccessibleItems&) = delete;

  QAccessibleInterface* interfaceFor(const AccessibleItem& item);
  // After the screen took a new scene.
  void sceneChanged();

 private:
  ScreenWidget* screen_;
  std::map<AccessibleItem, QAccessible::Id> ids_;
  std::map<AccessibleItem, std::pair<QString, QString>> said_;  // name and value last reported
  std::vector<AccessibleItem> shown_;
  AccessibleItem focused_{};
  bool anyFocused_ = false;
};

// Lets Qt find ScreenAccessible for the screen; once per process.
void installScreenAccessibility();

}  // namespace views::qt
