#pragma once
// The device's screen on the desktop, scaled by the largest whole factor that its widget
// holds, centred in it: it paints the scene (text drawn at that size, not magnified) and
// turns clicks, keys and the input method's text into the device's input.

#include <QWidget>
#include <functional>
#include <memory>
#include <string>

#include "views/qt/ScreenLayout.h"

namespace views::qt {

// An input for the device's loop to run; its result is an empty text or why it did not apply.
using DeviceAction = std::function<std::string()>;
using ActionSink = std::function<void(DeviceAction)>;

class AccessibleItems;

class ScreenWidget : public QWidget {
  Q_OBJECT

 public:
  ScreenWidget(ActionSink sink, QWidget* parent = nullptr);
  ~ScreenWidget() override;

  void setScene(std::shared_ptr<const Scene> scene);
  // The wait cursor at once, while the program works without letting the desktop's events
  // through: the screen is painted again with the scene it has.
  void showWait(bool wait);
  const Scene& scene() const { return *scene_; }
  const ScreenLayout& layout() const { return layout_; }
  // Asks for that factor: the widget's preferred size becomes the screen's at that factor.
  void setScale(int scale);
  // The factor drawn at now.
  int scale() const { return scale_; }
  // Runs when the factor drawn at changes (the widget was resized).
  void onScaleChanged(std::function<void(int)> changed) { scaleChanged_ = std::move(changed); }
  // Where a point of the device's screen is on the widget (the centre of that device pixel).
  QPoint toWidget(QPoint devicePoint) const;
  // Where the device's screen begins on the widget.
  QPoint origin() const;
  // The screen as drawn, at its scale.
  QImage image();

  // An input for the device's loop, as the screen's own clicks and keys give it.
  void submitAction(DeviceAction action) { submit(std::move(action)); }
  // What assistive technology is told of the screen's controls.
  AccessibleItems& accessibleItems() const { return *accessible_; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  // Tab goes to the device's controls; Ctrl+Tab leaves the screen.
  bool focusNextPrevChild(bool next) override;
  void inputMethodEvent(QInputMethodEvent* event) override;

 private:
  void relayout();
  void fitScale();
  void submit(DeviceAction action);
  void press(QPoint at);
  bool pressMessageBox(QPoint at);
  bool pressOpenParts(QPoint at);
  bool pressTopBar(QPoint at);
  bool pressMenuBar(QPoint at);
  void pressMenuButton(std::size_t index);
  void pressControl(QPoint at);
  void typed(const QString& text);

  ActionSink sink_;
  std::shared_ptr<const Scene> scene_;
  OpenedPart opened_;
  ScreenLayout layout_;
  int scale_ = 1;
  int preferredScale_ = 1;
  std::function<void(int)> scaleChanged_;
  std::unique_ptr<AccessibleItems> accessible_;
};

}  // namespace views::qt
