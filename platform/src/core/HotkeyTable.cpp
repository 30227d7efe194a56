/*
 * Holds one list of hotkey registrations, each identified by its window and id, and lets no two of
 * them hold the same key with the same modifiers. RegisterHotKey and UnregisterHotKey only wrap
 * the functions here. Registering, unregistering and releasing announce the change, while
 * resetHotkeys empties the list silently.
 */
#include "core/HotkeyTable.h"

#include <algorithm>

#include "core/ChangeNotifier.h"
#include "core/WindowManager.h"
#include "device/winuser.h"

namespace platform::core {
namespace {
std::vector<HotkeyView> table;
}  // namespace

// The combination a registration holds; the key-up flag only asks for the release report.
static UINT heldModifiers(UINT modifiers) { return modifiers & ~MOD_KEYUP; }

static void announceHotkeys() { announce({ChangeKind::hotkeys, nullptr, nullptr}); }

std::vector<HotkeyView> hotkeysForKey(UINT key) {
  std::vector<HotkeyView> found;
  for (const HotkeyView& h : table) {
    if (h.key == key && heldModifiers(h.modifiers) == 0) found.push_back(h);
  }
  return found;
}

void releaseHotkeysOf(HWND window) {
  // Announced only when something was removed, so a window without hotkeys causes no notice.
  if (std::erase_if(table, [window](const HotkeyView& h) { return h.window == window; }) > 0) announceHotkeys();
}

void resetHotkeys() { table.clear(); }

std::vector<HotkeyView> hotkeyTable() { return table; }

bool registerHotkey(HWND hWnd, int id, UINT fsModifiers, UINT vk) {
  if (!findWindow(hWnd) || vk == 0 || vk > 0xFF) return false;
  const UINT held = heldModifiers(fsModifiers);
  for (const HotkeyView& h : table) {
    const bool same = h.window == hWnd && h.id == id;
    // The same window and id may register again, which replaces its entry below. Any other holder
    // of the combination blocks it, even the same window under another id. MOD_KEYUP is ignored in
    // the comparison, so a key held with that flag also blocks the key without it.
    if (!same && h.key == vk && heldModifiers(h.modifiers) == held) return false;
  }
  auto it = std::find_if(table.begin(), table.end(),
                         [&](const HotkeyView& h) { return h.window == hWnd && h.id == id; });
  if (it != table.end()) {
    it->modifiers = fsModifiers;
    it->key = vk;
  } else {
    table.push_back({hWnd, id, fsModifiers, vk});
  }
  announceHotkeys();
  return true;
}

bool unregisterHotkey(HWND hWnd, int id) {
  if (std::erase_if(table, [&](const HotkeyView& h) { return h.window == hWnd && h.id == id; }) == 0) return false;
  announceHotkeys();
  return true;
}

}  // namespace platform::core

BOOL RegisterHotKey(HWND hWnd, int id, UINT fsModifiers, UINT vk) {
  return platform::core::registerHotkey(hWnd, id, fsModifiers, vk) ? TRUE : FALSE;
}

BOOL UnregisterHotKey(HWND hWnd, int id) { return platform::core::unregisterHotkey(hWnd, id) ? TRUE : FALSE; }

namespace platform::model {
std::vector<HotkeyView> hotkeys() { return core::hotkeyTable(); }
}  // namespace platform::model
