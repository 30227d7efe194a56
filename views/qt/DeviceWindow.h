#pragma once
// The phone on the desktop: its screen, beside it the D-pad and centre keys, a rotate button,
// the phone network's panel, whether a ring is announced on the desktop and a line that says
// why the last input did not apply. The screen grows and shrinks with the window by whole
// factors; the factor is remembered for the next start.

#include <QWidget>
#include <functional>

#include "platform/Input.h"
#include "views/qt/PhonePanel.h"
#include "views/qt/ScreenWidget.h"

class QCheckBox;
class QLabel;
class QPushButton;

namespace views::qt {

class DeviceWindow : public QWidget {
 public:
  explicit DeviceWindow(ActionSink sink);

  void setScene(std::shared_ptr<const Scene> scene);
  // Why the last input did not apply; empty clears the line.
  void showOutcome(const std::string& error);
  // Runs when a person closes the window.
  void onClosed(std::function<void()> closed) { closed_ = std::move(closed); }

  ScreenWidget* screen() const { return screen_; }
  PhonePanel* phone() const { return phone_; }
  QPushButton* keyButton(platform::input::Key key) const;
  QPushButton* rotateButton() const { return rotate_; }
  QCheckBox* notifyBox() const { return notify_; }
  QLabel* outcome() const { return outcome_; }
  // Draws the screen at that factor and sizes the window to it.
  void setScale(int scale);

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  ScreenWidget* screen_;
  PhonePanel* phone_;
  QPushButton* keys_[5];
  QPushButton* rotate_;
  QCheckBox* notify_;
  QLabel* outcome_;
  std::function<void()> closed_;
  bool scaled_ = false;
};

// The window's title: the program's name.
QString programTitle();

// The whole factor by which the device's screen is drawn at first on a screen: the largest
// that fits the screen's available height with room for the window's frame, or the screen's
// device-pixel ratio when that is larger; at least 1.
int scaleForDesktop(int availableHeight, int deviceHeight, qreal devicePixelRatio = 1);

}  // namespace views::qt
