// The desktop window in a device process: chosen when no view is named and a desktop is
// there, and shown on a real X display.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QImage>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "VirtualDisplay.h"

extern char** environ;

namespace {

class QtViewProcess : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "kcb-qtview-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir = pattern;
    std::ofstream(dir / "script") << "type 10 Ann\ntap 11\nscreenshot " << (dir / "shot.png").string() << "\n";
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }

  // The sample program under the environment's changes, with the script; its exit status.
  int runSample(const std::string& environment, const std::string& options) {
    // The window's remembered settings are the test's own.
    const std::string command = "env " + environment + " XDG_CONFIG_HOME=" + (dir / "config").string() + " " + KCB_SAMPLE_PROGRAM + " --device " + (dir / "device").string() +
                                " " + options + " --script " + (dir / "script").string() + " >" + (dir / "out").string() +
                                " 2>" + (dir / "err").string() + " </dev/null";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::string errors() {
    std::ifstream in(dir / "err");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  std::filesystem::path dir;
};

// No desktop, and none of the machine's buses.
constexpr const char* noDesktop = "-u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent";

TEST_F(QtViewProcess, WithoutAViewTheWindowOpensWhereADesktopIs) {
  runSample(std::string(noDesktop) + " QT_QPA_PLATFORM=offscreen", "");
  const QImage shot((dir / "shot.png").c_str());
  EXPECT_FALSE(shot.isNull()) << errors();
  EXPECT_GE(shot.width(), 240);
  EXPECT_GE(shot.height(), 320);

  std::filesystem::remove(dir / "shot.png");
  runSample(noDesktop, "");
  EXPECT_FALSE(std::filesystem::exists(dir / "shot.png"));
  EXPECT_NE(errors().find("unknown command: screenshot"), std::string::npos) << errors();
}

TEST_F(QtViewProcess, TheProgramsTrayIconIsDrawnFromItsResource) {
  const std::string shot = (dir / "tray.png").string();
  std::ofstream(dir / "script") << "screenshot screen " << shot << "\n";
  const std::string command = "env " + std::string(noDesktop) + " XDG_CONFIG_HOME=" + (dir / "config").string() +
                              " QT_QPA_PLATFORM=offscreen " + KCB_PROGRAM +
                              " --view qt --device " + (dir / "device").string() + " --script " + (dir / "script").string() +
                              " >/dev/null 2>" + (dir / "err").string() + " </dev/null";
  std::system(command.c_str());
  const QImage image(shot.c_str());
  ASSERT_FALSE(image.isNull()) << errors();
  // The program settles behind its tray icon, a green handset on the blue top bar.
  int green = 0;
  for (int y = 0; y < 26; ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      if (c.green() > c.red() + 40 && c.green() > c.blue() + 40) ++green;
    }
  }
  EXPECT_GT(green, 20);
}

TEST_F(QtViewProcess, ARealWindowOnAnXDisplay) {
  qtviewtest::VirtualDisplay x;
  if (x.display().empty()) GTEST_SKIP() << "Xvfb cannot start here";
  EXPECT_EQ(runSample(std::string(noDesktop) + " DISPLAY=" + x.display(), "--view qt"), 1) << errors();
  const QImage shot((dir / "shot.png").c_str());
  ASSERT_FALSE(shot.isNull()) << errors();
  // On a desktop 1024 pixels high the screen is drawn twice its size.
  EXPECT_GE(shot.width(), 480);
  EXPECT_GE(shot.height(), 640);
}

}  // namespace
