/*
 * Drives the main dialog from its messages. WM_INITDIALOG makes the menu bar, the tray icon and
 * the line monitor, then posts the hide command, so the window goes behind its icon soon after the
 * start. A tap on the icon or the command of a second start brings it back; other commands go to
 * the lookup, the call flow or, when no case matches, the secondary dialogs. mainWindowState ties
 * hiding and showing together: hiding destroys the menu bar and clears its handle, and showing
 * makes a new one.
 */
#include "app/MainWindow.h"

#include <cstdio>
#include <new>

#include "dialogbase/LayoutTemplates.h"
#include "dialogbase/MainWindowHandle.h"
#include "app/SecondaryDialogs.h"
#include "app/TrayIcon.h"
#include "device/aygshell.h"
#include "device/winuser.h"
#include "resources/ResourceIds.h"
#include "settings/NumberPlanSetting.h"
#include "settings/Settings.h"
#include "settings/Theme.h"
#include "telephony/CallFlow.h"
#include "telephony/CallUiState.h"
#include "telephony/Calls.h"
#include "telephony/LineMonitor.h"
#include "telephony/TypedNumberLookup.h"

MainWindowState mainWindowState{};

namespace {

using namespace MainWindowControl;

HWND createMenuBar(HWND window) {
  SHMENUBARINFO info{};
  info.cbSize = SHMENUBARINFO_DEVICE_SIZE;
  info.hwndParent = window;
  info.nToolBarId = ResourceId::menuBar;
  info.hInstRes = programInstance;
  // A failure is kept as null, which lets ensureMenuBar try again at the next showing.
  return SHCreateMenuBar(&info) ? info.hwndMB : nullptr;
}

// A menu bar made while one is up would stand beside it, one more at every second start.
void ensureMenuBar(HWND window) {
  if (!mainWindowState.menuBar) mainWindowState.menuBar = createMenuBar(window);
}

void showInFront(HWND window) {
  ShowWindow(window, SW_SHOW);
  SetForegroundWindow(window);
  mainWindowState.hiddenToTray = 0;
}

BOOL onInitDialog(HWND window, LPARAM lParam) {
  callUiState.callIdle = 1;
  mainWindowState.menuBar = createMenuBar(window);
  SHINITDLGINFO init{SHIDIM_FLAGS, window, SHIDIF_DONEBUTTON | SHIDIF_SIZEDLGFULLSCREEN | SHIDIF_SIPDOWN};
  SHInitDialog(&init);
  setTrayIcon(window, NIM_ADD, trayIconId, ResourceId::programIcon);
  SetForegroundWindow(window);
  // Set before the line monitor is made, because the monitor is constructed with this handle.
  mainWindowHandle = window;
  lineMonitor = new (std::nothrow) LineMonitor(mainWindowHandle, programInstance, settings.Caption);
  LineMonitor::start();
  // Posted, not sent: hideToTray disarms the Return hotkey, so it has to run after armReturnHotkey
  // below. Run at once, it would leave the hotkey armed behind a hidden window.
  PostMessage(window, WM_COMMAND, hideButton, lParam);
  applyTheme();
  armReturnHotkey();
  return TRUE;
}

void hideToTray(HWND window) {
  // A repeated hide command ends here, so the hotkey is disarmed and the menu bar destroyed once
  // for each time the window goes away.
  if (mainWindowState.hiddenToTray) return;
  disarmReturnHotkey();
  ShowWindow(window, SW_HIDE);
  if (mainWindowState.menuBar) DestroyWindow(mainWindowState.menuBar);
  // A handle left here would make ensureMenuBar take the destroyed bar for a live one, and the
  // window would come back without a menu.
  mainWindowState.menuBar = nullptr;
  mainWindowState.hiddenToTray = 1;
}

// A tap on the icon of the shown window only brings it to the front.
void onTrayIcon(HWND window, WPARAM iconId, LPARAM event) {
  // The shell passes the icon's id in wParam and the mouse message in lParam; anything but a press
  // on this icon is ignored.
  if (iconId != trayIconId || event != WM_LBUTTONDOWN) return;
  if (!mainWindowState.hiddenToTray) {
    SetForegroundWindow(window);
    return;
  }
  ensureMenuBar(window);
  armReturnHotkey();
  showInFront(window);
}

void showFromSecondStart(HWND window) {
  ensureMenuBar(window);
  showInFront(window);
}

void callTypedNumber(HWND window) {
  // Under today's numbering plan a number it reads is dialled as typed; anything else as always.
  if (readNumberPlanSetting() == NumberPlan::today) {
    WCHAR todays[todaysTypedNumberCapacity] = {};
    readTypedNumber(window, todays);
    if (dialableAsTyped(todays)) {
      placeCallAsTyped(todays, 1);
      return;
    }
  }
  // The directory's own plan wants a leading 0, which is added when it was not typed: "438251234"
  // becomes "0438251234", while "0438251234" stays as it is.
  WCHAR typed[typedNumberCapacity] = {};
  GetDlgItemText(window, numberEdit, typed, typedNumberCapacity);
  // One unit longer than typed: the longest text has typedNumberCapacity - 1 units, and with the
  // added 0 it fills all but the last element, which stays zero as the terminator.
  WCHAR number[typedNumberCapacity + 1] = {};
  int at = 0;
  if (typed[0] != u'0') number[at++] = u'0';
  for (int i = 0; typed[i] && at < typedNumberCapacity; ++i) number[at++] = typed[i];
  placeCall(number, 1);
}

void closeSequence(HWND window) {
  setTrayIcon(window, NIM_DELETE, trayIconId, ResourceId::programIcon);
  EndDialog(window, 1);
}

void exitSequence(HWND window) {
  // Removed while the window still exists, since the shell finds the icon by window and id.
  setTrayIcon(window, NIM_DELETE, trayIconId, ResourceId::programIcon);
  LineMonitor::stop();
  // Written only when dirty is set. A failed write is reported but does not keep the program from
  // ending.
  if (settings.dirty && !writeSettings(settings))
    std::fputs("kestrelcallerbox: the settings cannot be stored in the registry; the changes of this run are lost\n", stderr);
  EndDialog(window, 1);
}

BOOL onCommand(HWND window, WORD command) {
  switch (command) {
    case hideButton:
      hideToTray(window);
      return TRUE;
    case exitButton:
      exitSequence(window);
      return TRUE;
    case CallStarted:
      onCallStarted();
      return FALSE;
    case CallEnded:
      onCallEnded();
      return FALSE;
    case OutgoingCall:
      onOutgoingCall();
      return FALSE;
    case showFromSecondStartCommand:
      showFromSecondStart(window);
      return FALSE;
    case searchButton:
      lookupTypedNumber(window, true);
      return FALSE;
    case callButton:
      callTypedNumber(window);
      return FALSE;
    default:
      runSecondaryDialog(window, command);
      return FALSE;
  }
}

}  // namespace

INT_PTR CALLBACK mainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      return onInitDialog(window, lParam);
    case WM_SIZE:
      layoutForScreen(programInstance, window, LayoutTemplate::mainWindow);
      return FALSE;
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSTATIC:
      // The colour messages are an exception among dialog messages: the brush itself is the
      // procedure's return value, not a handled flag.
      return reinterpret_cast<INT_PTR>(themeCtlColor(message, reinterpret_cast<HDC>(wParam)));
    case WM_COMMAND:
      return onCommand(window, LOWORD(wParam));
    case WM_HOTKEY:
      // The call flow also runs the Return lookup: one press, one lookup.
      onHotkey(lParam);
      return FALSE;
    case WM_CLOSE:
      closeSequence(window);
      return TRUE;
    case trayCallbackMessage:
      onTrayIcon(window, wParam, lParam);
      return FALSE;
    default:
      return FALSE;
  }
}
