#pragma once
// Beside the screen: the phone network. A number and an optional name to ring the device
// with, dialling out, answering and hanging up, the state of the call and whether the phone's
// own call window is shown; and the running program's switches, such as its numbering plan;
// the phone line the device runs on, and the one it keeps for its next start.

#include <QWidget>
#include <vector>

#include "views/qt/ScreenWidget.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace views::qt {

class PhonePanel : public QWidget {
 public:
  PhonePanel(ActionSink sink, QWidget* parent = nullptr);

  void showScene(const Scene& scene);

  QLineEdit* numberField() const { return number_; }
  QLineEdit* nameField() const { return name_; }
  QPushButton* ringButton() const { return ring_; }
  QPushButton* dialButton() const { return dial_; }
  QPushButton* answerButton() const { return answer_; }
  QPushButton* hangUpButton() const { return hangUp_; }
  QLabel* callLabel() const { return call_; }
  QLabel* windowLabel() const { return window_; }
  // One for each switch the program registered, in its order.
  const std::vector<QCheckBox*>& switchBoxes() const { return switches_; }
  QLabel* lineLabel() const { return line_; }
  QComboBox* keptLineChoice() const { return keptLine_; }
  QPushButton* keepLineButton() const { return keepLine_; }

 private:
  ActionSink sink_;
  QLineEdit* number_;
  QLineEdit* name_;
  QPushButton* ring_;
  QPushButton* dial_;
  QPushButton* answer_;
  QPushButton* hangUp_;
  QLabel* call_;
  QLabel* window_;
  std::vector<QCheckBox*> switches_;
  QLabel* line_;
  QComboBox* keptLine_;
  QPushButton* keepLine_;
};

}  // namespace views::qt
