#include "views/qt/DeviceWindow.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>

#include "views/qt/DeviceInput.h"

namespace views::qt {
namespace {

using platform::input::Key;

struct KeyButton {
  Key key;
  const char* label;
  int row;
  int column;
};

constexpr KeyButton keyButtons[] = {
    {Key::up, "\u25B2", 0, 1},    {Key::left, "\u25C0", 1, 0}, {Key::returnKey, "\u25CF", 1, 1},
    {Key::right, "\u25B6", 1, 2}, {Key::down, "\u25BC", 2, 1},
};

}  // namespace

int scaleForDesktop(int desktopHeight, int deviceHeight) {
  if (deviceHeight <= 0) return 1;
  return std::clamp(desktopHeight * 2 / 3 / deviceHeight, 1, 4);
}

DeviceWindow::DeviceWindow(ActionSink sink)
    : screen_(new ScreenWidget(sink, this)),
      phone_(new PhonePanel(sink, this)),
      rotate_(new QPushButton(QStringLiteral("Rotate"), this)),
      outcome_(new QLabel(this)) {
  setWindowTitle(QStringLiteral("KestrelCallerBox phone"));
  auto* pad = new QGridLayout;
  for (std::size_t i = 0; i < std::size(keyButtons); ++i) {
    const KeyButton& k = keyButtons[i];
    keys_[i] = new QPushButton(QString::fromUtf8(k.label), this);
    keys_[i]->setFocusPolicy(Qt::NoFocus);
    keys_[i]->setFixedSize(40, 32);
    pad->addWidget(keys_[i], k.row, k.column);
    connect(keys_[i], &QPushButton::clicked, this, [sink, key = k.key] { sink([key] { return input::pressKey(key); }); });
  }
  rotate_->setFocusPolicy(Qt::NoFocus);
  connect(rotate_, &QPushButton::clicked, this, [sink] { sink(input::rotate); });
  pad->addWidget(rotate_, 3, 0, 1, 3);

  auto* device = new QVBoxLayout;
  device->addWidget(screen_, 0, Qt::AlignHCenter);
  device->addLayout(pad);
  device->setAlignment(pad, Qt::AlignHCenter);
  device->addStretch();

  auto* side = new QVBoxLayout;
  side->addWidget(phone_);
  outcome_->setWordWrap(true);
  outcome_->setMinimumWidth(200);
  side->addWidget(outcome_);
  side->addStretch();

  auto* layout = new QHBoxLayout(this);
  layout->addLayout(device);
  layout->addLayout(side);
  layout->setSizeConstraint(QLayout::SetFixedSize);
  screen_->setFocus();
}

void DeviceWindow::setScene(std::shared_ptr<const Scene> scene) {
  phone_->showScene(*scene);
  const bool first = screen_->scene().screen.height == 0;
  const int height = scene->screen.height;
  screen_->setScene(std::move(scene));
  if (first) {
    const QScreen* desktop = QGuiApplication::primaryScreen();
    screen_->setScale(scaleForDesktop(desktop ? desktop->availableGeometry().height() : 0, height));
  }
  // A turned screen changes the window's size at once, not at the desktop's next round.
  if (layout()) layout()->activate();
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
