// The window as a desktop program: it grows and shrinks by whole factors and remembers the
// factor, its text stays sharp, and the program's tray icon sits in the desktop's tray.

#include <QCoreApplication>
#include <QSystemTrayIcon>

#include "QtViewFixture.h"
#include "SampleProgram.h"
#include "views/qt/DesktopSettings.h"
#include "views/qt/DesktopTray.h"
#include "views/qt/ScreenPainter.h"

namespace {

using namespace qtviewtest;

class QtViewDesktop : public QtViewTest {
 protected:
  int runSample(std::vector<std::function<void()>> steps) {
    HINSTANCE module = registerResources(sample::resources());
    return runSteps([module] { return sample::run(module); }, std::move(steps));
  }
  void resizeBy(QSize more) {
    window()->resize(window()->size() + more);
    QCoreApplication::processEvents();
  }
};

TEST_F(QtViewDesktop, ResizingRescalesByWholeFactorsAndTheFactorIsRemembered) {
  EXPECT_EQ(window()->windowTitle(), QStringLiteral("KestrelCallerBox"));
  runSample({
      [&] {
        ASSERT_EQ(screen()->scale(), 1);
        // Room for three times the screen's height but not its width: the width decides.
        resizeBy(QSize(240, 640));
        EXPECT_EQ(screen()->scale(), 2);
        EXPECT_EQ(views::qt::readDesktopSettings().scale, 2);
        EXPECT_EQ(screen()->image().size(), QSize(480, 640));
        // A click lands on the control drawn under it at the new factor.
        clickControl(sample::greetButton);
      },
      [&] {
        EXPECT_EQ(textOf(sample::resultText), u"Hello, ");
        resizeBy(QSize(-240, -640));
        EXPECT_EQ(screen()->scale(), 1);
        EXPECT_EQ(views::qt::readDesktopSettings().scale, 1);
      },
  });
  // The next window starts at the factor remembered.
  views::qt::writeDesktopSettings({3, true});
  view.stop();
  view.start();
  view.refresh();
  EXPECT_EQ(screen()->scale(), 3);
}

TEST_F(QtViewDesktop, TextIsDrawnAtTheFactorNotMagnified) {
  runSample({
      [&] {
        const QImage small = shot();
        window()->setScale(3);
        const QImage large = shot();
        ASSERT_EQ(large.size(), small.size() * 3);
        // Magnified, every pixel would be a 3 x 3 block of one colour; drawn at size, the
        // glyphs' edges fall inside the blocks.
        int splitBlocks = 0;
        for (int y = 0; y + 3 <= large.height(); y += 3) {
          for (int x = 0; x + 3 <= large.width(); x += 3) {
            const QRgb first = large.pixel(x, y);
            bool split = false;
            for (int dy = 0; dy < 3; ++dy) {
              for (int dx = 0; dx < 3; ++dx) split = split || large.pixel(x + dx, y + dy) != first;
            }
            splitBlocks += split ? 1 : 0;
          }
        }
        EXPECT_GT(splitBlocks, 200);
      },
  });
}

TEST_F(QtViewDesktop, TheTrayIconIsInTheDesktopsTrayAndAClickTapsItAndRaisesTheWindow) {
  runSample({
      [&] {
        ASSERT_FALSE(screen()->layout().done.isEmpty());
        click(devicePoint(screen()->layout().done));  // hidden to the tray
      },
      [&] {
        ASSERT_EQ(screen()->scene().tray.size(), 1u);
        QSystemTrayIcon* icon = view.tray()->icon(sample::trayIconId);
        ASSERT_NE(icon, nullptr);
        EXPECT_TRUE(icon->isVisible());
        // Drawn as the device draws it.
        const QImage device = views::qt::trayIconImage(screen()->scene().tray[0], 64);
        EXPECT_EQ(icon->icon().pixmap(64, 64).toImage().convertToFormat(device.format()), device);
        window()->hide();
        view.tray()->activate(sample::trayIconId);
      },
      [&] {
        EXPECT_TRUE(window()->isVisible());
        ASSERT_NE(screen()->scene().front, nullptr);
        EXPECT_EQ(textOf(sample::resultText), u"tray");
      },
  });
  // The icon goes with the device's.
  view.refresh();
  EXPECT_EQ(view.tray()->icon(sample::trayIconId), nullptr);
}

}  // namespace
