/*
 * Builds the sample's resources in memory and runs its main dialog on them. run starts the modal
 * dialog; mainProc then receives its messages, passes commands to onCommand and mostly answers by
 * writing a short text into the result control, where a test can read it. Dialogs, menu, strings
 * and icon are found by number, so the ids in resources must match those used when the dialogs,
 * menu bar and icon are loaded.
 */
#include "SampleProgram.h"

#include <string>
#include <utility>

#include "device/aygshell.h"
#include "device/winuser.h"
#include "platform/DialogTemplate.h"
#include "platform/Resources.h"

namespace sample {
namespace {

using platform::ControlClass;
using platform::TemplateName;

constexpr DWORD childStyle = WS_CHILD | WS_VISIBLE;
constexpr WORD menuTextId = 1;
constexpr WORD quitTextId = 2;

// Set by run before the dialog starts, because the menu bar, the icon and the child dialog are
// loaded through it.
HINSTANCE module = nullptr;

std::vector<BYTE> mainTemplate() {
  platform::DialogTemplateBuilder b;
  b.style(WS_POPUP | WS_CAPTION | DS_MODALFRAME).rect(0, 0, 160, 160).title(u"Sample").font(8, u"MS Shell Dlg");
  b.control(ControlClass::edit, nameEdit, childStyle | WS_TABSTOP | ES_AUTOHSCROLL, 5, 5, 80, 12);
  b.control(ControlClass::button, greetButton, childStyle | BS_PUSHBUTTON, 90, 5, 50, 12, TemplateName::named(u"Greet"));
  // Without LBS_SORT the entries keep the order in which they are added, which the colour numbers
  // rely on.
  b.control(ControlClass::listBox, colourList, childStyle | LBS_NOTIFY | WS_BORDER, 5, 25, 80, 40);
  b.control(ControlClass::button, rememberCheck, childStyle | BS_AUTOCHECKBOX, 5, 70, 80, 12,
            TemplateName::named(u"Remember"));
  b.control(ControlClass::staticText, resultText, childStyle | SS_LEFT, 5, 90, 150, 12);
  b.control(ControlClass::staticText, sizeText, childStyle | SS_LEFT, 5, 105, 150, 12);
  return b.build();
}

std::vector<BYTE> childTemplate() {
  platform::DialogTemplateBuilder b;
  b.style(WS_POPUP | WS_CAPTION).rect(0, 0, 100, 60).title(u"Child").font(8, u"MS Shell Dlg");
  b.control(ControlClass::button, IDCANCEL, childStyle | BS_PUSHBUTTON, 5, 5, 50, 12, TemplateName::named(u"Close"));
  return b.build();
}

void setResult(HWND dlg, const std::u16string& text) { SetDlgItemText(dlg, resultText, text.c_str()); }

// Serves both NIM_ADD and NIM_DELETE; the window and uID together name the icon, so both calls
// must pass the same pair.
void tray(HWND dlg, DWORD operation) {
  NOTIFYICONDATA nid{};
  nid.cbSize = NOTIFYICONDATA_DEVICE_SIZE;
  nid.hWnd = dlg;
  nid.uID = trayIconId;
  nid.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
  nid.uCallbackMessage = trayMessage;
  nid.hIcon = LoadIcon(module, MAKEINTRESOURCE(1));
  const std::u16string tip = u"Sample";
  // copy adds no null; the zeroed structure supplies it.
  tip.copy(nid.szTip, tip.size());
  Shell_NotifyIcon(operation, &nid);
}

INT_PTR CALLBACK childProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM) {
  if (msg == WM_INITDIALOG) {
    SHINITDLGINFO info{SHIDIM_FLAGS, dlg, 0x2D};
    SHInitDialog(&info);
    return TRUE;
  }
  // The pressed button's id becomes the dialog's result, though openChildItem ignores it.
  if (msg == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
    EndDialog(dlg, LOWORD(wParam));
    return TRUE;
  }
  return FALSE;
}

BOOL onInit(HWND dlg) {
  SHMENUBARINFO mb{};
  mb.cbSize = SHMENUBARINFO_DEVICE_SIZE;
  mb.hwndParent = dlg;
  mb.nToolBarId = menuBarId;
  mb.hInstRes = module;
  SHCreateMenuBar(&mb);
  SHINITDLGINFO info{SHIDIM_FLAGS, dlg, SHIDIF_DONEBUTTON | SHIDIF_SIZEDLGFULLSCREEN | SHIDIF_SIPDOWN};
  SHInitDialog(&info);
  // The order gives the indexes shown later: red 0, green 1, blue 2.
  for (const char16_t* colour : {u"red", u"green", u"blue"}) {
    SendDlgItemMessage(dlg, colourList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(colour));
  }
  tray(dlg, NIM_ADD);
  // MOD_KEYUP also reports the release of the key, which mainProc has to tell from the press.
  RegisterHotKey(dlg, returnHotkey, MOD_KEYUP, VK_RETURN);
  SetForegroundWindow(dlg);
  return TRUE;
}

void onCommand(HWND dlg, int id) {
  switch (id) {
    // OK only hides the dialog; it goes on running and a tap on the tray icon shows it again.
    case IDOK:
      ShowWindow(dlg, SW_HIDE);
      break;
    case greetButton: {
      // Room for 31 characters and the closing null; a longer name is cut.
      WCHAR name[32];
      GetDlgItemText(dlg, nameEdit, name, 32);
      setResult(dlg, u"Hello, " + std::u16string(name));
      break;
    }
    // Turns the selected index into one digit, so choosing green shows "colour 1". A single digit
    // is enough for three entries.
    case colourList:
      setResult(dlg, u"colour " + std::u16string(1, static_cast<char16_t>(
                                     u'0' + SendDlgItemMessage(dlg, colourList, LB_GETCURSEL, 0, 0))));
      break;
    case sayHiItem:
      setResult(dlg, u"hi");
      break;
    case askItem:
      setResult(dlg, MessageBox(dlg, u"Sure?", u"Sample", MB_OKCANCEL) == IDOK ? u"yes" : u"no");
      break;
    case openChildItem:
      // Returns only after the child has ended, so the text below is set after it closed.
      DialogBoxParam(module, MAKEINTRESOURCE(childDialogId), dlg, childProc, 0);
      setResult(dlg, u"child closed");
      break;
    case quitButton:
      // The icon goes while its window still exists. The result 3 tells this way out from
      // WM_CLOSE, which gives 1.
      tray(dlg, NIM_DELETE);
      EndDialog(dlg, 3);
      break;
    default:
      break;
  }
}

INT_PTR CALLBACK mainProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_INITDIALOG:
      return onInit(dlg);
    case WM_SIZE: {
      // The low word is the width and the high word the height, so a client area of 240 by 320
      // shows as "240x320".
      const std::string size = std::to_string(LOWORD(static_cast<WPARAM>(lParam))) + "x" +
                               std::to_string(HIWORD(static_cast<WPARAM>(lParam)));
      // Digits and an x are plain ASCII, so widening them one by one is correct.
      SetDlgItemText(dlg, sizeText, std::u16string(size.begin(), size.end()).c_str());
      return FALSE;
    }
    case WM_COMMAND:
      onCommand(dlg, LOWORD(wParam));
      return TRUE;
    case WM_HOTKEY:
      // The low word holds the modifier flags. It is 0 for the press and not for the release, so
      // one stroke sets the text once, as "hotkey 1".
      if (LOWORD(static_cast<WPARAM>(lParam)) == 0) setResult(dlg, u"hotkey " + std::u16string(1, static_cast<char16_t>(u'0' + wParam)));
      return FALSE;
    case WM_CLOSE:
      tray(dlg, NIM_DELETE);
      EndDialog(dlg, 1);
      return TRUE;
    default:
      break;
  }
  // For a tray message wParam carries the icon's id and lParam the mouse message.
  if (msg == trayMessage && wParam == trayIconId && lParam == WM_LBUTTONDOWN) {
    ShowWindow(dlg, SW_SHOW);
    SetForegroundWindow(dlg);
    setResult(dlg, u"tray");
  }
  return FALSE;
}

}  // namespace

std::shared_ptr<const platform::ResourceTable> resources() {
  auto table = std::make_shared<platform::ResourceTable>();
  table->dialogs[dialogId] = mainTemplate();
  table->dialogs[childDialogId] = childTemplate();
  table->strings[menuTextId] = u"Menu";
  table->strings[quitTextId] = u"Quit";
  platform::MenuResource menu;
  platform::MenuEntry popup;
  popup.text = u"Menu";
  // These ids come back through WM_COMMAND and must match the cases in onCommand.
  for (auto [id, text] : {std::pair<int, const char16_t*>{sayHiItem, u"Say hi"}, {askItem, u"Ask"}, {openChildItem, u"Child"}}) {
    platform::MenuEntry item;
    item.id = static_cast<WORD>(id);
    item.text = text;
    popup.popup.push_back(item);
  }
  menu.entries.push_back(popup);
  table->menus[menuBarId] = menu;
  platform::MenuBarResource bar;
  bar.menuId = menuBarId;
  // The button captions are given as string ids, so both strings must be in the table above.
  bar.buttons = {{-1, menuButton, TBSTATE_ENABLED, TBSTYLE_DROPDOWN | TBSTYLE_AUTOSIZE, menuTextId, 0},
                 {-1, quitButton, TBSTATE_ENABLED, TBSTYLE_AUTOSIZE, quitTextId, -1}};
  table->menuBars[menuBarId] = bar;
  // Group 1 is the icon that tray loads.
  table->iconGroups[1] = {16, 16, {}};
  return table;
}

int run(HINSTANCE instance) {
  module = instance;
  // The result is whatever EndDialog was given: 1 after a close request, 3 after Quit.
  return static_cast<int>(DialogBoxParam(instance, MAKEINTRESOURCE(dialogId), nullptr, mainProc, 0));
}

}  // namespace sample
