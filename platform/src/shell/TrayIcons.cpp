/*
 * Keeps the notification icons that windows register through Shell_NotifyIcon and plays a tap back
 * to the window that owns the icon. Icons sit in one table, where window and id together identify
 * an entry. Lookups, listings and taps first drop the entries whose window is gone, so no separate
 * clean-up call is needed. Adding and modifying share one routine that copies just the fields
 * flagged in uFlags.
 */
#include "shell/TrayIcons.h"

#include <algorithm>

#include "core/ChangeNotifier.h"
#include "device/aygshell.h"
#include "device/winuser.h"
#include "messages/Messages.h"
#include "shell/ShellWindows.h"

namespace platform::shell {
namespace {

struct TrayIcon {
  WindowRef window;
  UINT id = 0;
  // Kept apart from callbackMessage, so that an icon without a message differs from one whose
  // message is 0.
  bool hasMessage = false;
  UINT callbackMessage = 0;
  std::uintptr_t icon = 0;
  std::u16string tip;
};

std::vector<TrayIcon>& icons() {
  static std::vector<TrayIcon> table;
  return table;
}

// An icon goes with its window: nothing can be told of a tap once the window is gone.
void dropDead() {
  std::erase_if(icons(), [](const TrayIcon& i) { return !i.window.alive(); });
}

// The iterator holds until the table next changes, and a further dropDead() may change it.
std::vector<TrayIcon>::iterator find(HWND window, UINT id) {
  dropDead();
  return std::find_if(icons().begin(), icons().end(),
                      [&](const TrayIcon& i) { return i.window.handle() == window && i.id == id; });
}

// The tip as the caller wrote it, never reading past its buffer: cut to 63 units when the
// buffer holds no terminator.
std::u16string boundedTip(const WCHAR (&tip)[NOTIFYICON_TIP_UNITS]) {
  const WCHAR* end = std::find(tip, tip + NOTIFYICON_TIP_UNITS, u'\0');
  if (end == tip + NOTIFYICON_TIP_UNITS) end = tip + NOTIFYICON_TIP_UNITS - 1;
  return std::u16string(tip, end);
}

void apply(TrayIcon& icon, const NOTIFYICONDATA& data) {
  if (data.uFlags & NIF_MESSAGE) {
    icon.hasMessage = true;
    icon.callbackMessage = data.uCallbackMessage;
  }
  if (data.uFlags & NIF_ICON) icon.icon = reinterpret_cast<std::uintptr_t>(data.hIcon);
  if (data.uFlags & NIF_TIP) icon.tip = boundedTip(data.szTip);
}

}  // namespace

std::vector<TrayIconView> trayIcons() {
  dropDead();
  std::vector<TrayIconView> out;
  for (const auto& i : icons()) {
    out.push_back({i.window.handle(), i.id, i.hasMessage ? i.callbackMessage : 0, i.icon, i.tip});
  }
  return out;
}

std::string tapTrayIcon(int id) {
  dropDead();
  for (const auto& i : icons()) {
    if (static_cast<int>(i.id) != id) continue;
    if (!i.hasMessage) return messages::fill(messages::tr("tray icon %1 has no callback message"), {std::to_string(id)});
    SendMessage(i.window.handle(), i.callbackMessage, i.id, WM_LBUTTONDOWN);
    // The window's handler ran inside SendMessage and may have added or deleted icons, so neither
    // i nor the loop may be used after it.
    return {};
  }
  return messages::fill(messages::tr("no tray icon %1"), {std::to_string(id)});
}

}  // namespace platform::shell

using namespace platform::shell;

BOOL Shell_NotifyIcon(DWORD dwMessage, PNOTIFYICONDATA lpData) {
  if (!lpData) return FALSE;
  // Two structure sizes are accepted, the device's and this build's own; the size is checked
  // before any other field is read.
  if (lpData->cbSize != NOTIFYICONDATA_DEVICE_SIZE && lpData->cbSize != sizeof(NOTIFYICONDATA)) return FALSE;
  auto it = find(lpData->hWnd, lpData->uID);
  switch (dwMessage) {
    case NIM_ADD: {
      if (it != icons().end() || !IsWindow(lpData->hWnd)) return FALSE;
      TrayIcon icon{WindowRef(lpData->hWnd), lpData->uID, false, 0, 0, {}};
      // alive() also refuses a window that is being destroyed, whose entry the next lookup would
      // drop.
      if (!icon.window.alive()) return FALSE;
      apply(icon, *lpData);
      icons().push_back(std::move(icon));
      break;
    }
    case NIM_MODIFY:
      if (it == icons().end()) return FALSE;
      apply(*it, *lpData);
      break;
    case NIM_DELETE:
      if (it == icons().end()) return FALSE;
      icons().erase(it);
      break;
    default:
      return FALSE;
  }
  platform::core::announceWindowChange(lpData->hWnd);
  return TRUE;
}
