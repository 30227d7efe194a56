/*
 * Lays out the desktop window around the device's screen and passes key and rotate clicks to the
 * sink as actions from DeviceInput. setScene hands a new scene to the phone panel and the screen,
 * and sizes the window on the first scene and whenever the screen's dimensions change. The scale
 * comes from the stored settings or, if none is stored, from scaleForDesktop; a change of scale
 * reported by the screen is written back.
 */
#include "views/qt/DeviceWindow.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "views/qt/DesktopSettings.h"
#include "views/qt/DeviceInput.h"

namespace views::qt {
namespace {

using platform::input::Key;

struct KeyButton {
  Key key;
  const char* label;
  const char* name;  // what assistive technology reads
  int row;
  int column;
};

// keys_ is filled in this order and keyButton looks keys up by the same index, so the number of
// entries here must match the size of keys_.
constexpr KeyButton keyButtons[] = {
    {Key::up, "\u25B2", "Up", 0, 1},       {Key::left, "\u25C0", "Left", 1, 0},  {Key::returnKey, "\u25CF", "Centre", 1, 1},
    {Key::right, "\u25B6", "Right", 1, 2}, {Key::down, "\u25BC", "Down", 2, 1},
};

// The desktop's title bar and the window's margins, which the screen shares the height with.
constexpr int frameHeight = 64;

}  // namespace

QString programTitle() { return QStringLiteral("KestrelCallerBox"); }

int scaleForDesktop(int availableHeight, int deviceHeight, qreal devicePixelRatio) {
  // A fractional ratio is rounded up, so 1.25 gives 2, while the 0.01 keeps one such as 2.005 at
  // 2.
  const int ratio = std::max(1, static_cast<int>(std::ceil(devicePixelRatio - 0.01)));
  if (deviceHeight <= 0) return ratio;
  // With 1080 available and a device height of 320, (1080 - 64) / 320 gives 3. An available height
  // of 0 falls back to the ratio.
  return std::max(ratio, (availableHeight - frameHeight) / deviceHeight);
}

DeviceWindow::DeviceWindow(ActionSink sink)
    : screen_(new ScreenWidget(sink, this)),
      phone_(new PhonePanel(sink, this)),
      rotate_(new QPushButton(QStringLiteral("Rotate"), this)),
      notify_(new QCheckBox(QStringLiteral("Desktop notification on a ring"), this)),
      outcome_(new QLabel(this)) {
  setWindowTitle(programTitle());
  auto* pad = new QGridLayout;
  for (std::size_t i = 0; i < std::size(keyButtons); ++i) {
    const KeyButton& k = keyButtons[i];
    keys_[i] = new QPushButton(QString::fromUtf8(k.label), this);
    keys_[i]->setAccessibleName(QString::fromUtf8(k.name));
    // Without focus of their own, the buttons leave the keyboard with the screen when clicked.
    keys_[i]->setFocusPolicy(Qt::NoFocus);
    keys_[i]->setFixedSize(40, 32);
    pad->addWidget(keys_[i], k.row, k.column);
    connect(keys_[i], &QPushButton::clicked, this, [sink, key = k.key] { sink([key] { return input::pressKey(key); }); });
  }
  rotate_->setFocusPolicy(Qt::NoFocus);
  connect(rotate_, &QPushButton::clicked, this, [sink] { sink(input::rotate); });
  pad->addWidget(rotate_, 3, 0, 1, 3);

  auto* side = new QVBoxLayout;
  side->addLayout(pad);
  side->setAlignment(pad, Qt::AlignHCenter);
  side->addWidget(phone_);
  side->addWidget(notify_);
  outcome_->setWordWrap(true);
  outcome_->setMinimumWidth(200);
  side->addWidget(outcome_);
  side->addStretch();

  auto* layout = new QHBoxLayout(this);
  layout->addWidget(screen_, 1);
  layout->addLayout(side);
  screen_->setFocus();
  screen_->onScaleChanged([](int scale) {
    // The settings are read again before the write, so that the stored notification choice is kept
    // and only the scale changes.
    DesktopSettings settings = readDesktopSettings();
    settings.scale = scale;
    writeDesktopSettings(settings);
  });
}

void DeviceWindow::setScale(int scale) {
  screen_->setScale(scale);
  // The layout is brought up to date first, so that sizeHint counts the screen at its new scale.
  if (layout()) layout()->activate();
  resize(sizeHint());
}

void DeviceWindow::setScene(std::shared_ptr<const Scene> scene) {
  phone_->showScene(*scene);
  // Both the comparison and the height are taken before the scene is moved into the screen, which
  // replaces the old scene and leaves this pointer empty.
  const bool turned = scene->screen.width != screen_->scene().screen.width ||
                      scene->screen.height != screen_->scene().screen.height;
  const int height = scene->screen.height;
  screen_->setScene(std::move(scene));
  // The first scale waits for a scene, since the device's height is not known before. With no
  // desktop screen, a height of 0 and a ratio of 1 lead to a scale of 1.
  if (!scaled_) {
    scaled_ = true;
    const int remembered = readDesktopSettings().scale;
    const QScreen* desktop = QGuiApplication::primaryScreen();
    setScale(remembered > 0 ? remembered
                            : scaleForDesktop(desktop ? desktop->availableGeometry().height() : 0, height,
                                              desktop ? desktop->devicePixelRatio() : 1));
  } else if (turned) {
    // A turned screen turns the window at once, at the factor drawn.
    setScale(screen_->scale());
  }
}

void DeviceWindow::showOutcome(const std::string& error) { outcome_->setText(QString::fromStdString(error)); }

QPushButton* DeviceWindow::keyButton(Key key) const {
  for (std::size_t i = 0; i < std::size(keyButtons); ++i) {
    if (keyButtons[i].key == key) return keys_[i];
  }
  return nullptr;
}

void DeviceWindow::closeEvent(QCloseEvent* event) {
  event->accept();
  if (closed_) closed_();
}

}  // namespace views::qt
