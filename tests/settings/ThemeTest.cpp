/*
 * Checks that the colours, brushes and hotkey in the shared theme follow the settings. The tests
 * write to settings, call applyTheme to rebuild the theme from them, and then read theme or ask
 * themeCtlColor how a WM_CTLCOLOR message is answered. That answer is partly a returned brush and
 * partly state set on the DC, so the fixture keeps a memory DC to inspect. The theme holds brushes
 * between calls, and releaseTheme gives them back before the base fixture is torn down.
 */
#include "settings/Theme.h"

#include <gtest/gtest.h>

#include "SettingsDevice.h"
#include "device/wingdi.h"
#include "device/winuser.h"
#include "platform/Model.h"
#include "settings/Settings.h"

namespace {

class ThemeTest : public SettingsDevice {
 protected:
  void SetUp() override {
    SettingsDevice::SetUp();
    settings = Settings{};
    dc = CreateCompatibleDC(nullptr);
    ASSERT_NE(dc, nullptr);
  }
  void TearDown() override {
    DeleteDC(dc);
    releaseTheme();
    SettingsDevice::TearDown();
  }
  HDC dc = nullptr;
};

constexpr COLORREF lightYellow = RGB(255, 255, 225);

TEST_F(ThemeTest, ColourMessagesAnswerFromEveryTheme) {
  // Skins 7 and -1 lie outside 0 to 6 and get the colours of skin 0.
  const struct {
    INT skin;
    COLORREF background;
    COLORREF text;
  } cases[] = {
      {0, 0x00E1B48C, 0x00000080}, {1, 0x00000000, 0x00FFFFFF}, {2, 0x00FFFFFF, 0x00000000},
      {3, 0x00C080FC, 0x00000080}, {4, 0x00FF7D7D, 0x00000F91}, {5, 0x00000080, 0x00F5F5B4},
      {6, 0x000000DD, 0x00BEEF29}, {7, 0x00E1B48C, 0x00000080}, {-1, 0x00E1B48C, 0x00000080},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.skin);
    settings.SkinID = c.skin;
    applyTheme();
    EXPECT_EQ(theme.backgroundColor, c.background);
    EXPECT_EQ(theme.textColor, c.text);
    // Buttons get black text on light yellow whatever the skin.
    const struct {
      UINT message;
      COLORREF text;
      COLORREF brush;
    } answers[] = {
        {WM_CTLCOLORBTN, 0, lightYellow},
        {WM_CTLCOLORDLG, c.text, c.background},
        {WM_CTLCOLORSTATIC, c.text, c.background},
    };
    for (const auto& a : answers) {
      // Neither preset is an expected answer, so a value left untouched fails the checks below.
      SetTextColor(dc, 0x00123456);
      SetBkMode(dc, OPAQUE);
      const HBRUSH brush = themeCtlColor(a.message, dc);
      EXPECT_EQ(GetTextColor(dc), a.text) << a.message;
      EXPECT_EQ(GetBkMode(dc), TRANSPARENT) << a.message;
      EXPECT_EQ(platform::model::brushColour(brush), a.brush) << a.message;
    }
  }
}

TEST_F(ThemeTest, OtherColourMessagesAreLeftToTheSystem) {
  applyTheme();
  for (UINT message : {WM_CTLCOLOREDIT, WM_CTLCOLORLISTBOX, WM_CTLCOLORSCROLLBAR}) {
    SetTextColor(dc, 0x00123456);
    SetBkMode(dc, OPAQUE);
    EXPECT_EQ(themeCtlColor(message, dc), nullptr);
    EXPECT_EQ(GetTextColor(dc), 0x00123456u);
    EXPECT_EQ(GetBkMode(dc), OPAQUE);
  }
}

TEST_F(ThemeTest, HotkeyIndexChoosesTheKey) {
  // Index 4 means Down, and so do the out-of-range indexes 5 and -1.
  const struct {
    INT index;
    UINT key;
  } cases[] = {{0, VK_RETURN}, {1, VK_LEFT}, {2, VK_RIGHT}, {3, VK_UP}, {4, VK_DOWN}, {5, VK_DOWN}, {-1, VK_DOWN}};
  for (const auto& c : cases) {
    settings.HotKey = c.index;
    applyTheme();
    EXPECT_EQ(theme.callHotkeyKey, c.key) << c.index;
  }
}

TEST_F(ThemeTest, ReplacedBrushesAreDeleted) {
  const int before = platform::model::objectCounts().brushes;
  for (int i = 0; i < 100; ++i) {
    settings.SkinID = i % 8;
    applyTheme();
  }
  // Two brushes remain after 100 rebuilds, so applyTheme has to delete the pair it replaces; i % 8
  // also passes through the fallback skin 7.
  EXPECT_EQ(platform::model::objectCounts().brushes, before + 2);
  releaseTheme();
  EXPECT_EQ(platform::model::objectCounts().brushes, before);
}

}  // namespace
