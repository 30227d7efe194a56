// The screen: metrics, rotation and the WM_SIZE that every dialog receives.

#include "CoreFixture.h"
#include "platform/Input.h"
#include "platform/Model.h"
#include "platform/SystemWindows.h"

namespace {

using namespace coretest;

// Changes the size of the screen and checks what programs see of it. Dialogs are told by WM_SIZE
// and a hook receives the new width and height, while metrics and pixel density are read directly.
// Density depends on both the screen's size and whether the module was registered as aware.
class CoreScreen : public CoreTest {};

TEST_F(CoreScreen, RotationSwapsTheMetricsAndSizesEveryDialog) {
  HINSTANCE module = moduleWith({{100, smallDialog().build()}});
  std::vector<std::pair<HWND, std::pair<int, int>>> sizes;
  Handler proc = [&](HWND h, UINT msg, WPARAM, LPARAM) -> INT_PTR {
    // Reads the metrics inside the handler, which shows that they have changed before the first
    // dialog hears of it.
    if (msg == WM_SIZE) sizes.push_back({h, {GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)}});
    return FALSE;
  };
  HWND a = CreateDialogParam(module, MAKEINTRESOURCE(100), nullptr, handlerProc, param(proc));
  HWND b = CreateDialogParam(module, MAKEINTRESOURCE(100), nullptr, handlerProc, param(proc));
  HWND tray = platform::createSystemWindow({"tray", u"", nullptr, false, {}, nullptr});
  ASSERT_TRUE(a && b && tray);
  std::vector<std::pair<int, int>> hookSaw;
  platform::setScreenChangeHook([&](int w, int h) { hookSaw.emplace_back(w, h); });
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 240);
  EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 320);
  platform::rotateScreen();
  EXPECT_EQ(platform::model::screen().width, 320);
  EXPECT_EQ(platform::model::screen().height, 240);
  // One for each dialog. Creating them recorded none, so both come from the rotation.
  ASSERT_EQ(sizes.size(), 2u);
  // Dialog b was created last and so lies in front of a.
  EXPECT_EQ(sizes[0].first, b);  // front to back
  EXPECT_EQ(sizes[1].first, a);
  EXPECT_EQ(sizes[0].second, (std::pair<int, int>{320, 240}));
  EXPECT_EQ(hookSaw, (std::vector<std::pair<int, int>>{{320, 240}}));
  platform::setScreenSize(240, 240);
  // A plain change of size is announced like a rotation, adding one message for each of the two
  // dialogs.
  EXPECT_EQ(sizes.size(), 4u);
  EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 240);
}

TEST_F(CoreScreen, DensityDoublesOnALargeScreenForAnAwareProgram) {
  EXPECT_EQ(platform::model::pixelDensity(), 1);
  moduleWith({{100, smallDialog().build()}}, true);
  // Being aware is not enough: at 240 by 320 the density stays at 1.
  EXPECT_EQ(platform::model::pixelDensity(), 1);
  platform::setScreenSize(480, 640);
  EXPECT_EQ(platform::model::pixelDensity(), 2);
  platform::rotateScreen();
  // The screen is now 640 by 480, and turning it must not alter the density.
  EXPECT_EQ(platform::model::pixelDensity(), 2);
}

TEST_F(CoreScreen, DensityStaysStandardForAProgramNotAware) {
  moduleWith({{100, smallDialog().build()}});
  platform::setScreenSize(480, 640);
  EXPECT_EQ(platform::model::pixelDensity(), 1);
}

}  // namespace
