/*
 * Builds menu bars from a module's resources and plays taps on them. SHCreateMenuBar turns a
 * menu-bar or menu resource into a list of button views, createBar makes the system window and
 * records it with its owner, and chooseMenu later searches that record and sends the owner a
 * WM_COMMAND. The table is swept of dead bars before it is searched, so a destroyed bar needs no
 * call to unregister it. Bar creation also hooks screen changes, which come back here through
 * placeMenuBars.
 */
#include "shell/MenuBar.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "core/DialogUnits.h"
#include "core/Screen.h"
#include "core/WindowManager.h"
#include "device/aygshell.h"
#include "device/winuser.h"
#include "messages/Messages.h"
#include "platform/SystemWindows.h"
#include "shell/ShellDialogs.h"
#include "shell/ShellWindows.h"

namespace platform::shell {
namespace {

constexpr const char* menuBarClass = "menubar";

// The buttons are fixed when the bar is created; nothing here reads the resource again afterwards.
struct MenuBarEntry {
  WindowRef bar;
  WindowRef owner;
  std::vector<MenuBarButtonView> buttons;
};

std::vector<MenuBarEntry>& bars() {
  static std::vector<MenuBarEntry> table;
  return table;
}

void dropDead() {
  std::erase_if(bars(), [](const MenuBarEntry& e) { return !e.bar.alive(); });
}

RECT barRect() {
  const ScreenSize screen = core::screenSize();
  const int height = menuBarHeight * core::screenScale();
  return {0, screen.height - height, screen.width, screen.height};
}

// A caller may state the size the structure has on the device or its size in this build; other
// sizes are refused.
bool sameSize(DWORD cbSize, DWORD deviceSize, std::size_t hostSize) {
  return cbSize == deviceSize || cbSize == hostSize;
}

// A new window comes in front of all; the bar goes right behind its window instead, and the
// windows that were in front stay so, in their order.
void keepBehindOwner(const std::vector<HWND>& before, HWND owner) {
  // With the front first, windows A, B, owner, C become bar, A, B, owner, C once the bar exists.
  // Raising the owner, then B, then A gives A, B, owner, bar, C. Walking backwards from the owner
  // is what keeps A ahead of B.
  const auto at = std::find(before.begin(), before.end(), owner);
  if (at == before.end()) return;
  core::bringToFront(owner);
  for (auto it = std::make_reverse_iterator(at); it != before.rend(); ++it) core::bringToFront(*it);
}

HWND createBar(HWND owner, bool visible, std::vector<MenuBarButtonView> buttons) {
  auto ownerWindow = core::findWindow(owner);
  if (!ownerWindow || !ownerWindow->isTopLevel()) return nullptr;
  // Taken before the bar exists, so the list holds the old order without the bar in it.
  const auto before = core::topLevelWindows();

  SystemWindowParams params;
  params.className = menuBarClass;
  params.owner = owner;
  params.visible = visible;
  params.rect = barRect();
  HWND bar = createSystemWindow(std::move(params));
  if (!bar) return nullptr;
  followScreenChanges();
  keepBehindOwner(before, owner);
  dropDead();
  bars().push_back({WindowRef(bar), WindowRef(owner), std::move(buttons)});
  return bar;
}

std::u16string stringOf(const ResourceTable& table, WORD id) {
  auto it = table.strings.find(id);
  return it == table.strings.end() ? std::u16string() : it->second;
}

// The buttons of a menu-bar resource; nullopt when the module has no such resource.
std::optional<std::vector<MenuBarButtonView>> buttonsFromMenuBar(const ResourceTable& table, WORD id) {
  auto it = table.menuBars.find(id);
  if (it == table.menuBars.end()) return std::nullopt;
  const MenuBarResource& resource = it->second;
  const MenuResource* menu = nullptr;
  // A missing menu is no failure: the buttons are still built, only without drop-down items.
  if (auto m = table.menus.find(resource.menuId); m != table.menus.end()) menu = &m->second;

  std::vector<MenuBarButtonView> buttons;
  for (const MenuBarButton& b : resource.buttons) {
    // Hidden buttons are left out altogether, so chooseMenu reports their ids as not found.
    if (b.state & TBSTATE_HIDDEN) continue;
    MenuBarButtonView view;
    view.command = b.command;
    view.text = stringOf(table, b.stringId);
    view.enabled = (b.state & TBSTATE_ENABLED) != 0;
    view.dropDown = b.subMenu >= 0 || (b.style & TBSTYLE_DROPDOWN);
    // A negative index means no submenu, and one past the menu's last entry leaves the items
    // empty.
    if (menu && b.subMenu >= 0 && static_cast<std::size_t>(b.subMenu) < menu->entries.size()) {
      view.items = menu->entries[static_cast<std::size_t>(b.subMenu)].popup;
    }
    buttons.push_back(std::move(view));
  }
  return buttons;
}

// A menu used as a bar: each top-level entry a button, a pop-up one with its drop-down.
std::optional<std::vector<MenuBarButtonView>> buttonsFromMenu(const ResourceTable& table, WORD id) {
  auto it = table.menus.find(id);
  if (it == table.menus.end()) return std::nullopt;
  std::vector<MenuBarButtonView> buttons;
  for (const MenuEntry& entry : it->second.entries) {
    if (entry.separator) continue;
    buttons.push_back({entry.id, entry.text, entry.enabled, !entry.popup.empty(), entry.popup});
  }
  return buttons;
}

// Searches depth first in menu order. An entry with a pop-up is only a way to its items, so its
// own id never matches.
const MenuEntry* findItem(const std::vector<MenuEntry>& items, int id) {
  for (const MenuEntry& item : items) {
    if (item.separator) continue;
    if (!item.popup.empty()) {
      if (const MenuEntry* inner = findItem(item.popup, id)) return inner;
      continue;
    }
    if (item.id == id) return &item;
  }
  return nullptr;
}

// Later bars are appended, so the last match is the newest; older live bars of the same owner stay
// in the table but are passed over. The pointer holds only until the table next changes.
const MenuBarEntry* entryOf(HWND owner) {
  dropDead();
  const MenuBarEntry* newest = nullptr;
  for (const auto& e : bars()) {
    if (e.owner.handle() == owner && e.owner.alive()) newest = &e;
  }
  return newest;
}

// SendMessage returns after the owner has handled the command, and that handler may create or
// destroy bars. Pointers into the table must not be used after this call.
std::string sendCommand(HWND owner, int id) {
  if (!IsWindowEnabled(owner)) return messages::tr("the window in front is disabled");
  SendMessage(owner, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), 0), 0);
  return {};
}

}  // namespace

std::optional<MenuBarView> menuBarOf(HWND owner) {
  const MenuBarEntry* e = entryOf(owner);
  if (!e) return std::nullopt;
  return MenuBarView{e->bar.handle(), owner, e->buttons};
}

bool isMenuBar(HWND window) {
  dropDead();
  for (const auto& e : bars()) {
    if (e.bar.handle() == window) return true;
  }
  return false;
}

HWND createEmptyMenuBar(HWND owner) { return createBar(owner, true, {}); }

// Buttons are searched before drop-down items, and the first match decides. If a disabled button
// and a menu item share id 5, choosing 5 reports the disabled button and never reaches the item.
std::string chooseMenu(HWND owner, int id) {
  if (!owner) return messages::tr("no window in front");
  const MenuBarEntry* e = entryOf(owner);
  if (!e) return messages::tr("the window in front has no menu bar");
  for (const auto& button : e->buttons) {
    if (button.command != id) continue;
    if (!button.enabled) return messages::fill(messages::tr("menu-bar button %1 is disabled"), {std::to_string(id)});
    return sendCommand(owner, id);
  }
  for (const auto& button : e->buttons) {
    if (!button.dropDown) continue;
    const MenuEntry* item = findItem(button.items, id);
    if (!item) continue;
    // An item under a disabled button counts as disabled too, as its menu could not be opened.
    if (!item->enabled || !button.enabled) return messages::fill(messages::tr("menu item %1 is disabled"), {std::to_string(id)});
    return sendCommand(owner, id);
  }
  return messages::fill(messages::tr("no menu-bar button or menu item %1"), {std::to_string(id)});
}

// Writes the rectangle straight into the window instead of calling SetWindowPos.
void placeMenuBars() {
  dropDead();
  for (const auto& e : bars()) {
    auto w = core::findWindow(e.bar.handle());
    if (w) w->rect = barRect();
  }
}

}  // namespace platform::shell

using namespace platform::shell;

BOOL SHCreateMenuBar(PSHMENUBARINFO pmbi) {
  if (!pmbi) return FALSE;
  // Cleared before the other checks, so a failed call leaves no stale handle with the caller.
  pmbi->hwndMB = nullptr;
  if (!sameSize(pmbi->cbSize, SHMENUBARINFO_DEVICE_SIZE, sizeof(SHMENUBARINFO))) return FALSE;
  if (!IsWindow(pmbi->hwndParent)) return FALSE;

  std::optional<std::vector<MenuBarButtonView>> buttons;
  if (pmbi->dwFlags & SHCMBF_EMPTYBAR) {
    // An empty list that is present, unlike nullopt, passes the check below; an empty bar needs
    // neither module nor resource.
    buttons.emplace();
  } else {
    const platform::ResourceTable* table = platform::moduleResources(pmbi->hInstRes);
    if (!table) return FALSE;
    const WORD id = static_cast<WORD>(pmbi->nToolBarId);
    buttons = (pmbi->dwFlags & SHCMBF_HMENU) ? buttonsFromMenu(*table, id) : buttonsFromMenuBar(*table, id);
  }
  if (!buttons) return FALSE;
  HWND bar = createBar(pmbi->hwndParent, !(pmbi->dwFlags & SHCMBF_HIDDEN), std::move(*buttons));
  if (!bar) return FALSE;
  pmbi->hwndMB = bar;
  // Has to follow createBar, since the space left for a bar depends on the recorded one. It
  // changes only dialogs that SHInitDialog was told to size, so a bar added after that call still
  // shrinks the dialog.
  fitToScreen(pmbi->hwndParent);
  return TRUE;
}
