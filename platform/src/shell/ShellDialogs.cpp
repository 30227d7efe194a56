/*
 * Remembers the flags each dialog gave SHInitDialog and applies them: the OK in the title bar, an
 * empty menu bar and the full-screen size. The recorded flags are read again when a menu bar is
 * added, when the screen changes and when OK is tapped, so sizing and tapping work only for
 * dialogs that made the call. Sizing also asks the menu-bar code whether the dialog has a live
 * bar.
 */
#include "shell/ShellDialogs.h"

#include <vector>

#include "core/ChangeNotifier.h"
#include "core/DialogUnits.h"
#include "core/Screen.h"
#include "device/aygshell.h"
#include "device/winuser.h"
#include "messages/Messages.h"
#include "platform/SystemWindows.h"
#include "shell/MenuBar.h"
#include "shell/ShellWindows.h"

namespace platform::shell {
namespace {

struct InitialisedDialog {
  WindowRef window;
  DWORD flags = 0;
};

std::vector<InitialisedDialog>& dialogs() {
  static std::vector<InitialisedDialog> table;
  return table;
}

void dropDead() {
  std::erase_if(dialogs(), [](const InitialisedDialog& d) { return !d.window.alive(); });
}

// The pointer goes into the table and holds only until an entry is next added or swept out.
InitialisedDialog* find(HWND dialog) {
  dropDead();
  for (auto& d : dialogs()) {
    if (d.window.handle() == dialog) return &d;
  }
  return nullptr;
}

bool sizesToScreen(DWORD flags) { return (flags & (SHIDIF_SIZEDLG | SHIDIF_SIZEDLGFULLSCREEN)) != 0; }

// The no-menu-bar flag wins even over a bar that exists, and the empty-menu flag reserves the
// space without looking for one.
bool reservesMenuBar(const InitialisedDialog& d) {
  if (d.flags & SHIDIF_FULLSCREENNOMENUBAR) return false;
  return (d.flags & SHIDIF_EMPTYMENU) || menuBarOf(d.window.handle()).has_value();
}

// The screen changed: full-screen dialogs take the new screen before they get their WM_SIZE.
void resizeForScreen(int, int) {
  placeMenuBars();
  dropDead();
  for (const auto& d : dialogs()) {
    if (!sizesToScreen(d.flags)) continue;
    auto w = core::findWindow(d.window.handle());
    if (!w) continue;
    w->rect = fullScreenRect(reservesMenuBar(d));
    core::announceWindowChange(d.window.handle());
  }
}

}  // namespace

// Sets the same hook each time, so repeated calls change nothing; bars without any sized dialog
// need it as well.
void followScreenChanges() { setScreenChangeHook(resizeForScreen); }

RECT fullScreenRect(bool withMenuBar) {
  const ScreenSize screen = core::screenSize();
  const int scale = core::screenScale();
  const int top = navigationBarHeight * scale;
  int bottom = screen.height - (withMenuBar ? menuBarHeight * scale : 0);
  // On a screen too low for both strips the height becomes zero, not negative.
  if (bottom < top) bottom = top;
  return {0, top, screen.width, bottom};
}

void fitToScreen(HWND dialog) {
  const InitialisedDialog* d = find(dialog);
  if (!d || !sizesToScreen(d->flags)) return;
  const RECT r = fullScreenRect(reservesMenuBar(*d));
  SetWindowPos(dialog, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

bool hasDoneButton(HWND dialog) {
  const InitialisedDialog* d = find(dialog);
  return d && (d->flags & SHIDIF_DONEBUTTON);
}

// Goes by the recorded flags, not the window style. Empty text means the command was sent; whether
// the dialog then closes is up to its own handler.
std::string tapDoneButton(HWND dialog) {
  if (!dialog) return messages::tr("no window in front");
  if (!hasDoneButton(dialog)) return messages::tr("the window in front has no OK in its title bar");
  if (!IsWindowEnabled(dialog)) return messages::tr("the window in front is disabled");
  SendMessage(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  return {};
}

}  // namespace platform::shell

using namespace platform::shell;

BOOL SHInitDialog(PSHINITDLGINFO pshidi) {
  if (!pshidi || !(pshidi->dwMask & SHIDIM_FLAGS)) return FALSE;
  HWND dlg = pshidi->hDlg;
  auto window = platform::core::findWindow(dlg);
  if (!window || window->kind != platform::core::WindowKind::dialog) return FALSE;

  // A second call for the same dialog replaces its flags and adds no second entry.
  InitialisedDialog* d = find(dlg);
  if (!d) {
    dialogs().push_back({WindowRef(dlg), 0});
    d = &dialogs().back();
  }
  d->flags = pshidi->dwFlags;
  const DWORD flags = d->flags;

  if (flags & SHIDIF_DONEBUTTON) {
    window->exStyle |= WS_EX_CAPTIONOKBTN;
  } else {
    // Cleared as well as set, so a repeated call without the flag takes the OK away again.
    window->exStyle &= ~WS_EX_CAPTIONOKBTN;
  }
  // An existing bar is kept, so repeating the call does not stack up bars.
  if ((flags & SHIDIF_EMPTYMENU) && !menuBarOf(dlg)) createEmptyMenuBar(dlg);
  platform::core::announceWindowChange(dlg);

  if (sizesToScreen(flags)) {
    followScreenChanges();
    const RECT r = fullScreenRect(reservesMenuBar(*d));
    // Copied before SetWindowPos, which changes the window's own rectangle.
    const RECT before = window->rect;
    SetWindowPos(dlg, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
    // Only width and height count: a dialog of 240 by 268 that just moves down is not resized and
    // gets its WM_SIZE below.
    const bool resized = (before.right - before.left) != (r.right - r.left) ||
                         (before.bottom - before.top) != (r.bottom - r.top);
    // The dialog lays itself out on WM_SIZE, so it gets one even when its size already fits.
    if (!resized) {
      SendMessage(dlg, WM_SIZE, SIZE_RESTORED,
                  MAKELPARAM(static_cast<WORD>(r.right - r.left), static_cast<WORD>(r.bottom - r.top)));
    }
  }
  return TRUE;
}
