/*
 * Drives the tray, menu bar and dialog calls as a program would, then checks the outcome from the
 * user's side through platform::shell and platform::model. SetUp registers one resource table and
 * creates a dialog whose procedure appends its messages to the shared list `seen`. A test then
 * taps, chooses or rotates something and filters that list with seenOf. Counts are meaningful
 * because the list is cleared after the dialog's creation and again before later actions that are
 * measured separately.
 */
#include <vector>

#include "DeviceFixture.h"
#include "device/aygshell.h"
#include "device/winuser.h"
#include "platform/DialogTemplate.h"
#include "platform/Input.h"
#include "platform/Model.h"
#include "shell/MenuBar.h"
#include "shell/ShellDialogs.h"
#include "shell/TrayIcons.h"

namespace {

// Keeps no window handle, so messages of two dialogs that share recordingProc cannot be told apart
// here.
struct Seen {
  UINT msg;
  WPARAM wParam;
  LPARAM lParam;
};

std::vector<Seen> seen;

// WM_INITDIALOG is answered with TRUE, which lets the system set the default focus, and is not
// recorded. Everything else returns FALSE, so default dialog handling still runs after the message
// is noted.
INT_PTR CALLBACK recordingProc(HWND, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg != WM_INITDIALOG) seen.push_back({msg, wParam, lParam});
  return msg == WM_INITDIALOG ? TRUE : FALSE;
}

// Returns copies in order of arrival, so a result stays valid when a test clears `seen`
// afterwards.
std::vector<Seen> seenOf(UINT msg) {
  std::vector<Seen> out;
  for (const Seen& s : seen) {
    if (s.msg == msg) out.push_back(s);
  }
  return out;
}

// The values are distinct because the tests recognise a button or item by the low word of
// WM_COMMAND's wParam. barId is the key of both the menu and the menu bar in the table.
constexpr WORD barId = 50;
constexpr WORD plainCommand = 60;
constexpr WORD dropCommand = 61;
constexpr WORD disabledCommand = 62;
constexpr WORD itemCommand = 70;
constexpr WORD disabledItem = 71;

class ShellTest : public devicetest::DeviceFixture {
 protected:
  void SetUp() override {
    DeviceFixture::SetUp();
    seen.clear();
    auto table = std::make_shared<platform::ResourceTable>();
    platform::DialogTemplateBuilder b;
    b.style(WS_POPUP | WS_CAPTION | WS_VISIBLE).rect(0, 0, 100, 80).title(u"Shell");
    table->dialogs[1] = b.build();
    table->strings[1] = u"Drop";
    table->strings[2] = u"Plain";
    platform::MenuEntry popup;
    platform::MenuEntry item;
    item.id = itemCommand;
    item.text = u"Item";
    popup.popup.push_back(item);
    // push_back copied the first item, so changing id and enabled here leaves that one enabled.
    // The text carries over: both items read "Item".
    item.id = disabledItem;
    item.enabled = false;
    popup.popup.push_back(item);
    table->menus[barId].entries.push_back(popup);
    // The fifth value picks the label from the strings above: 1 gives "Drop", 2 gives "Plain". The
    // last one is 0 for the drop-down button, matching the single popup at entries[0], and -1 for
    // buttons without a popup. The third button is disabled because its state lacks
    // TBSTATE_ENABLED.
    table->menuBars[barId] = {barId,
                              {{-1, dropCommand, TBSTATE_ENABLED, TBSTYLE_DROPDOWN, 1, 0},
                               {-1, plainCommand, TBSTATE_ENABLED, TBSTYLE_BUTTON, 2, -1},
                               {-1, disabledCommand, 0, TBSTYLE_BUTTON, 2, -1}}};
    // Must come before the dialog is created, since template 1 is looked up in this module.
    module = registerResources(table);
    dialog = CreateDialogParam(module, MAKEINTRESOURCE(1), nullptr, recordingProc, 0);
    ASSERT_NE(dialog, nullptr);
    // Drops what creation itself sent, such as sizing or activation messages, so tests start from
    // an empty list.
    seen.clear();
  }

  // The bar belongs to `dialog`, even when another window is in front. Failure comes back as
  // nullptr, so a test can check for it without the structure.
  HWND createBar(WORD id, DWORD flags = 0) {
    SHMENUBARINFO mb{};
    mb.cbSize = SHMENUBARINFO_DEVICE_SIZE;
    mb.hwndParent = dialog;
    mb.dwFlags = flags;
    mb.nToolBarId = id;
    mb.hInstRes = module;
    return SHCreateMenuBar(&mb) ? mb.hwndMB : nullptr;
  }

  // SHIDIM_FLAGS marks the flags member as valid; DoneButtonSendsCommandOne shows that a mask of 0
  // is refused.
  BOOL initDialog(DWORD flags) {
    SHINITDLGINFO info{SHIDIM_FLAGS, dialog, flags};
    return SHInitDialog(&info);
  }

  // The callback message is filled in regardless of `flags`. It takes effect once NIF_MESSAGE is
  // set, which the tip test uses to switch the callback on later.
  NOTIFYICONDATA icon(UINT id, UINT flags) {
    NOTIFYICONDATA nid{};
    nid.cbSize = NOTIFYICONDATA_DEVICE_SIZE;
    nid.hWnd = dialog;
    nid.uID = id;
    nid.uFlags = flags;
    nid.uCallbackMessage = WM_APP + 5;
    return nid;
  }

  HINSTANCE module = nullptr;
  HWND dialog = nullptr;
};

TEST_F(ShellTest, TrayTapSendsTheCallbackWithIdAndButtonDown) {
  NOTIFYICONDATA nid = icon(5000, NIF_MESSAGE | NIF_ICON);
  ASSERT_TRUE(Shell_NotifyIcon(NIM_ADD, &nid));
  EXPECT_FALSE(Shell_NotifyIcon(NIM_ADD, &nid));  // the same window and id again
  // An empty string means the tap was delivered; otherwise the result is the reason it was not.
  EXPECT_EQ(platform::shell::tapTrayIcon(5000), "");
  const auto callbacks = seenOf(WM_APP + 5);
  ASSERT_EQ(callbacks.size(), 1u);
  EXPECT_EQ(callbacks[0].wParam, 5000u);
  EXPECT_EQ(callbacks[0].lParam, static_cast<LPARAM>(WM_LBUTTONDOWN));

  ASSERT_TRUE(Shell_NotifyIcon(NIM_DELETE, &nid));
  EXPECT_FALSE(Shell_NotifyIcon(NIM_DELETE, &nid));
  EXPECT_EQ(platform::shell::tapTrayIcon(5000), "no tray icon 5000");
  EXPECT_TRUE(platform::shell::trayIcons().empty());
}

TEST_F(ShellTest, TrayRefusesBadDataAndBoundsTheTip) {
  NOTIFYICONDATA nid = icon(1, NIF_TIP);
  nid.cbSize = 12;
  EXPECT_FALSE(Shell_NotifyIcon(NIM_ADD, &nid));
  EXPECT_FALSE(Shell_NotifyIcon(NIM_ADD, nullptr));
  nid.cbSize = sizeof(NOTIFYICONDATA);
  for (WCHAR& c : nid.szTip) c = u'x';  // no terminator anywhere
  ASSERT_TRUE(Shell_NotifyIcon(NIM_ADD, &nid));
  ASSERT_EQ(platform::shell::trayIcons().size(), 1u);
  // One unit is kept back for the terminator, so a completely filled array loses its last
  // character.
  EXPECT_EQ(platform::shell::trayIcons()[0].tip, std::u16string(NOTIFYICON_TIP_UNITS - 1, u'x'));
  // Without a callback message a tap has nothing to tell.
  EXPECT_NE(platform::shell::tapTrayIcon(1), "");

  // The message number is already in nid from icon(); adding the flag is enough to make the tap
  // work.
  nid.uFlags = NIF_MESSAGE;
  ASSERT_TRUE(Shell_NotifyIcon(NIM_MODIFY, &nid));
  EXPECT_EQ(platform::shell::tapTrayIcon(1), "");
  // A count of one also proves that the refused tap above sent nothing.
  EXPECT_EQ(seenOf(WM_APP + 5).size(), 1u);

  NOTIFYICONDATA other = icon(2, NIF_MESSAGE);
  EXPECT_FALSE(Shell_NotifyIcon(NIM_MODIFY, &other));
  EXPECT_FALSE(Shell_NotifyIcon(7, &other));
  // Destroying the owner removes its icon without a NIM_DELETE.
  DestroyWindow(dialog);
  EXPECT_TRUE(platform::shell::trayIcons().empty());
}

TEST_F(ShellTest, MenuBarButtonsAndItemsSendTheirCommands) {
  HWND bar = createBar(barId);
  ASSERT_NE(bar, nullptr);
  auto view = platform::shell::menuBarOf(dialog);
  ASSERT_TRUE(view.has_value());
  EXPECT_EQ(view->handle, bar);
  ASSERT_EQ(view->buttons.size(), 3u);
  EXPECT_EQ(view->buttons[0].text, u"Drop");
  EXPECT_TRUE(view->buttons[0].dropDown);
  EXPECT_EQ(view->buttons[1].text, u"Plain");
  // The window stays the one in front of its bar.
  EXPECT_EQ(GetForegroundWindow(), dialog);
  // The list runs from front to back, so index 0 is the foreground window and the bar comes
  // directly behind it.
  const auto windows = platform::model::windows();
  ASSERT_GE(windows.size(), 2u);
  EXPECT_EQ(windows[0].handle, dialog);
  EXPECT_EQ(windows[1].handle, bar);

  struct Case {
    int id;
    bool applies;
  };
  // The drop-down button may be chosen by its own id as well as through its item. The refused ids
  // cover a disabled button, a disabled popup item and an id found nowhere in the bar.
  const Case cases[] = {{plainCommand, true}, {dropCommand, true}, {itemCommand, true},
                        {disabledCommand, false}, {disabledItem, false}, {999, false}};
  for (const Case& c : cases) {
    seen.clear();
    const std::string error = platform::shell::chooseMenu(dialog, c.id);
    EXPECT_EQ(error.empty(), c.applies) << c.id << ": " << error;
    const auto commands = seenOf(WM_COMMAND);
    if (c.applies) {
      ASSERT_EQ(commands.size(), 1u) << c.id;
      EXPECT_EQ(LOWORD(commands[0].wParam), c.id);
    } else {
      EXPECT_TRUE(commands.empty()) << c.id;
    }
  }
  DestroyWindow(bar);
  EXPECT_FALSE(platform::shell::menuBarOf(dialog).has_value());
  EXPECT_EQ(platform::shell::chooseMenu(dialog, plainCommand), "the window in front has no menu bar");
}

TEST_F(ShellTest, ABarOfAWindowBehindStaysBehindTheWindowsInFront) {
  // Created after `dialog`, so it takes the front. The bar must then slot in behind its owner at
  // index 2 and not come to the top.
  HWND front = CreateDialogParam(module, MAKEINTRESOURCE(1), nullptr, recordingProc, 0);
  ASSERT_NE(front, nullptr);
  HWND bar = createBar(barId);
  ASSERT_NE(bar, nullptr);
  const auto windows = platform::model::windows();
  ASSERT_GE(windows.size(), 3u);
  EXPECT_EQ(windows[0].handle, front);
  EXPECT_EQ(windows[1].handle, dialog);
  EXPECT_EQ(windows[2].handle, bar);
}

TEST_F(ShellTest, MenuBarFailuresAndLifetime) {
  EXPECT_EQ(createBar(99), nullptr);  // no such resource
  SHMENUBARINFO mb{};
  mb.cbSize = 8;
  mb.hwndParent = dialog;
  mb.nToolBarId = barId;
  mb.hInstRes = module;
  // Preset to a real window so that the null check below proves the failed call clears the member.
  mb.hwndMB = dialog;
  EXPECT_FALSE(SHCreateMenuBar(&mb));
  EXPECT_EQ(mb.hwndMB, nullptr);

  // Id 0 has no resource in the table; SHCMBF_EMPTYBAR makes the call succeed without one.
  HWND empty = createBar(0, SHCMBF_EMPTYBAR);
  ASSERT_NE(empty, nullptr);
  EXPECT_TRUE(platform::shell::menuBarOf(dialog)->buttons.empty());
  // The bar goes with its owner, and its handle stops counting as a menu bar.
  DestroyWindow(dialog);
  EXPECT_FALSE(IsWindow(empty));
  EXPECT_FALSE(platform::shell::isMenuBar(empty));
}

TEST_F(ShellTest, DoneButtonSendsCommandOne) {
  // Before the dialog asks for a Done button, a tap is refused.
  EXPECT_NE(platform::shell::tapDoneButton(dialog), "");
  ASSERT_TRUE(initDialog(SHIDIF_DONEBUTTON | SHIDIF_SIZEDLGFULLSCREEN | SHIDIF_SIPDOWN));
  EXPECT_TRUE(platform::shell::hasDoneButton(dialog));
  seen.clear();
  EXPECT_EQ(platform::shell::tapDoneButton(dialog), "");
  const auto commands = seenOf(WM_COMMAND);
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(LOWORD(commands[0].wParam), IDOK);
  SHINITDLGINFO bad{0, dialog, SHIDIF_DONEBUTTON};
  EXPECT_FALSE(SHInitDialog(&bad));
  EXPECT_FALSE(SHInitDialog(nullptr));
}

TEST_F(ShellTest, FullScreenSizingSendsSizeAndFollowsRotation) {
  ASSERT_TRUE(initDialog(0x2D));
  auto sizes = seenOf(WM_SIZE);
  ASSERT_EQ(sizes.size(), 1u);
  // Below the navigation bar, above the empty menu bar that 0x2D asks for.
  EXPECT_EQ(LOWORD(static_cast<WPARAM>(sizes[0].lParam)), 240);
  // The screen is 320 high and loses 26 at the top and 26 at the bottom, leaving 268.
  EXPECT_EQ(HIWORD(static_cast<WPARAM>(sizes[0].lParam)), 320 - 26 - 26);
  ASSERT_TRUE(platform::shell::menuBarOf(dialog).has_value());
  RECT r{};
  GetWindowRect(dialog, &r);
  EXPECT_EQ(r.top, 26);

  // A second initialisation at the same size still lays the dialog out.
  seen.clear();
  ASSERT_TRUE(initDialog(0x2D));
  EXPECT_EQ(seenOf(WM_SIZE).size(), 1u);

  seen.clear();
  // Nothing is pumped after this call, so the new WM_SIZE has to arrive before it returns. Width
  // and height swap: 320 wide and 240 - 52 = 188 high.
  platform::rotateScreen();
  sizes = seenOf(WM_SIZE);
  ASSERT_EQ(sizes.size(), 1u);
  EXPECT_EQ(LOWORD(static_cast<WPARAM>(sizes[0].lParam)), 320);
  EXPECT_EQ(HIWORD(static_cast<WPARAM>(sizes[0].lParam)), 240 - 26 - 26);
  RECT bar{};
  GetWindowRect(platform::shell::menuBarOf(dialog)->handle, &bar);
  // The bar is laid out again too: it ends at the new bottom edge and spans to the new right edge.
  EXPECT_EQ(bar.bottom, 240);
  EXPECT_EQ(bar.right, 320);
}

TEST_F(ShellTest, WithoutSizingFlagsNothingMoves) {
  RECT before{};
  GetWindowRect(dialog, &before);
  ASSERT_TRUE(initDialog(SHIDIF_DONEBUTTON));
  RECT after{};
  GetWindowRect(dialog, &after);
  EXPECT_EQ(before.right - before.left, after.right - after.left);
  // SetUp emptied the list, so a WM_SIZE here could come from initDialog alone.
  EXPECT_TRUE(seenOf(WM_SIZE).empty());
}

}  // namespace
