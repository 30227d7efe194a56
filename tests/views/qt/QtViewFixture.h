#pragma once
// A fresh device with the desktop window open on it (offscreen), and the means to drive the
// window as a person would: points of controls and bars, steps run inside the device's loop
// while a program runs, and the screen as an image.

#include <QImage>
#include <QPushButton>
#include <QTest>
#include <deque>
#include <functional>
#include <string>

#include "DeviceFixture.h"
#include "platform/Model.h"
#include "platform/Pump.h"
#include "platform/Script.h"
#include "views/qt/DeviceWindow.h"
#include "views/qt/QtView.h"

namespace qtviewtest {

using views::qt::ScreenWidget;

class QtViewTest : public devicetest::DeviceFixture {
 protected:
  void SetUp() override {
    DeviceFixture::SetUp();
    // The window's own settings go with the test's device, and no bus of the machine's is
    // reached (the desktop's session bus is looked for once per process).
    ::setenv("XDG_CONFIG_HOME", (root / ".desktop-config").c_str(), 1);
    ::setenv("DBUS_SESSION_BUS_ADDRESS", (root / "no-session-bus").c_str(), 0);
    view.start();
    window()->setScale(1);
  }
  void TearDown() override {
    view.stop();
    DeviceFixture::TearDown();
  }

  views::qt::DeviceWindow* window() { return view.window(); }
  ScreenWidget* screen() { return window()->screen(); }

  // Lets the device run what the window asked, then reads the model again.
  void settle() {
    for (int i = 0; i < 100 && platform::pumpOnce(false); ++i) {
    }
    view.refresh();
  }

  // Runs the entry with a script of one `step` line per step; each step runs inside the
  // device's loop, after the inputs of the one before it were dispatched. Unless told not to,
  // the view reads the model afresh before each step.
  int runSteps(const std::function<int()>& entry, std::vector<std::function<void()>> steps, bool refresh = true) {
    std::deque<std::function<void()>> queue(steps.begin(), steps.end());
    platform::registerScriptCommand("step", [&queue, refresh, this](std::string_view) {
      if (refresh) view.refresh();
      if (!queue.empty()) {
        auto step = std::move(queue.front());
        queue.pop_front();
        step();
      }
      return std::string();
    });
    std::string script;
    for (std::size_t i = 0; i < steps.size(); ++i) script += "step\n";
    const auto run = runScript(entry, script);
    platform::unregisterScriptCommand("step");
    EXPECT_TRUE(queue.empty());
    EXPECT_TRUE(run.errors.empty()) << run.errors.front();
    return run.result;
  }

  // The widget point at the centre of a control of the front window.
  QPoint controlPoint(int id) {
    const auto* front = screen()->scene().frontWindow();
    if (front) {
      for (const auto& c : front->view.controls) {
        if (c.id == id) return screen()->toWidget(views::qt::screenRect(front->view, c).center());
      }
    }
    ADD_FAILURE() << "no control " << id << " in front";
    return {};
  }
  QPoint devicePoint(const QRect& r) { return screen()->toWidget(r.center()); }

  void click(QPoint at) { QTest::mouseClick(screen(), Qt::LeftButton, Qt::NoModifier, at); }
  void clickControl(int id) { click(controlPoint(id)); }

  std::optional<platform::ControlView> control(int id) {
    const HWND front = screen()->scene().front;
    const auto w = platform::model::window(front);
    if (!w) return std::nullopt;
    for (const auto& c : w->controls) {
      if (c.id == id) return c;
    }
    return std::nullopt;
  }
  std::u16string textOf(int id) {
    auto c = control(id);
    return c ? c->text : u"(no control)";
  }

  QImage shot() {
    view.refresh();
    return screen()->image();
  }

  views::qt::QtView view;
};

// The share of the pixels of an area that have exactly that colour.
inline double share(const QImage& image, const QRect& area, QColor colour) {
  int same = 0;
  int all = 0;
  for (int y = area.top(); y <= area.bottom(); ++y) {
    for (int x = area.left(); x <= area.right(); ++x) {
      ++all;
      if (image.pixelColor(x, y).rgb() == colour.rgb()) ++same;
    }
  }
  return all ? static_cast<double>(same) / all : 0;
}

}  // namespace qtviewtest
