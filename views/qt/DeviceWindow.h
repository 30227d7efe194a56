#pragma once
// The phone on the desktop: its screen, its D-pad and centre keys, a rotate button, the phone
// network's panel and a line that says why the last input did not apply.

#include <QWidget>
#include <functional>

#include "platform/Input.h"
#include "views/qt/PhonePanel.h"
#include "views/qt/ScreenWidget.h"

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
  QLabel* outcome() const { return outcome_; }

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  ScreenWidget* screen_;
  PhonePanel* phone_;
  QPushButton* keys_[5];
  QPushButton* rotate_;
  QLabel* outcome_;
  std::function<void()> closed_;
};

// The whole factor by which the device's screen is drawn on that desktop: as large as fits
// two thirds of its height, at least 1.
int scaleForDesktop(int desktopHeight, int deviceHeight);

}  // namespace views::qt
