// Hotkeys: system-wide registrations, press and release reports.

#include "CoreFixture.h"
#include "platform/Input.h"
#include "platform/Model.h"
#include "platform/Pump.h"

namespace {

using namespace coretest;

// Arms keys for dialogs with RegisterHotKey, presses them through platform::input and checks what
// is reported and who may hold a key. dialog() makes and shows a modeless dialog whose messages go
// to the handler given. One test follows a single key from registration to release, the other lets
// two windows compete for the same keys. Both read platform::model::hotkeys() to see which
// registrations are left.
class CoreHotkey : public CoreTest {
 protected:
  HWND dialog(Handler& proc) {
    static std::vector<BYTE> bytes = smallDialog().build();
    HINSTANCE module = moduleWith({{100, bytes}});
    HWND h = CreateDialogParam(module, MAKEINTRESOURCE(100), nullptr, handlerProc, param(proc));
    ShowWindow(h, SW_SHOW);
    return h;
  }
};

TEST_F(CoreHotkey, AHeldKeyReportsPressThenReleaseWithTheKeyUpFlag) {
  std::vector<std::pair<WPARAM, LPARAM>> reports;
  int commands = 0;
  Handler proc = [&](HWND, UINT msg, WPARAM wParam, LPARAM lParam) -> INT_PTR {
    if (msg == WM_HOTKEY) reports.emplace_back(wParam, lParam);
    if (msg == WM_COMMAND) ++commands;
    return FALSE;
  };
  HWND h = dialog(proc);
  ASSERT_TRUE(RegisterHotKey(h, 0, MOD_KEYUP, VK_LEFT));
  ASSERT_EQ(platform::input::key(platform::input::Key::left), "");
  // Pumps without waiting until nothing is ready, so both reports have arrived before they are
  // counted.
  while (platform::pumpOnce(false)) {
  }
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_EQ(reports[0].first, 0u);
  // The high word is the key, 0x25 for VK_LEFT, and the low word the modifiers; the release adds
  // MOD_KEYUP, 0x1000.
  EXPECT_EQ(reports[0].second, 0x00250000);
  EXPECT_EQ(reports[1].second, 0x00251000);

  // Return is not held: it presses the default button instead.
  ASSERT_EQ(platform::input::key(platform::input::Key::returnKey), "");
  EXPECT_EQ(commands, 1);
  ASSERT_TRUE(UnregisterHotKey(h, 0));
  EXPECT_FALSE(UnregisterHotKey(h, 0));
  EXPECT_TRUE(platform::model::hotkeys().empty());
}

TEST_F(CoreHotkey, AnArmedKeyCannotBeTakenButItsOwnerMayReplaceIt) {
  Handler none = [](HWND, UINT, WPARAM, LPARAM) -> INT_PTR { return FALSE; };
  HWND a = dialog(none);
  HWND b = dialog(none);
  ASSERT_TRUE(RegisterHotKey(a, 1, MOD_KEYUP, VK_RETURN));
  EXPECT_FALSE(RegisterHotKey(b, 1, MOD_KEYUP, VK_RETURN));
  EXPECT_FALSE(RegisterHotKey(a, 0, MOD_KEYUP, VK_RETURN));  // another id of the same window
  EXPECT_TRUE(RegisterHotKey(b, 1, MOD_KEYUP | MOD_CONTROL, VK_RETURN));
  EXPECT_TRUE(RegisterHotKey(a, 1, MOD_KEYUP, VK_DOWN));      // replaces its own
  EXPECT_TRUE(RegisterHotKey(b, 0, MOD_KEYUP, VK_RETURN));    // Return is free again
  const auto held = platform::model::hotkeys();
  // Left are Down for a, and Control+Return and Return for b; destroying b drops its two.
  ASSERT_EQ(held.size(), 3u);
  EXPECT_EQ(held[0].window, a);
  EXPECT_EQ(held[0].key, VK_DOWN);
  EXPECT_FALSE(RegisterHotKey(nullptr, 3, 0, VK_UP));
  DestroyWindow(b);
  EXPECT_EQ(platform::model::hotkeys().size(), 1u);
}

}  // namespace
