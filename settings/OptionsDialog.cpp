/*
 * Shows the settings record in the options dialog and carries the user's changes back to it.
 * onInit fills the controls from settings; OK runs apply, which updates the record, the start-up
 * shortcut, the registry and the theme in that order. The defaults button bypasses the controls
 * and resets the record directly. The folder button runs the picker on top, with
 * folderPickerBuffer carrying the path both ways.
 */
#include "settings/OptionsDialog.h"

#include "dialogbase/MainWindowHandle.h"
#include "device/winuser.h"
#include "resources/OptionsResources.h"
#include "resources/ProgramTexts.h"
#include "resources/ResourceIds.h"
#include "settings/FolderPicker.h"
#include "settings/SecondaryDialog.h"
#include "settings/Settings.h"
#include "settings/StartupShortcut.h"
#include "settings/Theme.h"

namespace {

// The registry could not take the settings (a full card, say): they hold for this run only.
constexpr LPCWSTR settingsNotStored = u"Không lưu được cài đặt, kiểm tra lại bộ nhớ";

using namespace OptionsControl;

// The names go in by table order, and the combo's index is itself the stored setting, so
// reordering a table would change the meaning of settings already stored.
void fillChoices(HWND dialog, int comboId, const LPCWSTR* names, int count, INT selected) {
  for (int i = 0; i < count; ++i) SendDlgItemMessage(dialog, comboId, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(names[i]));
  // An index outside the list leaves it without a selection.
  SendDlgItemMessage(dialog, comboId, CB_SETCURSEL, static_cast<WPARAM>(selected >= 0 && selected < count ? selected : -1), 0);
}

bool checked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }

// Gives CB_ERR, which is -1, when nothing is selected. The value is stored as it is: applyTheme
// then falls back to the last hotkey row and the first colour row, and the next opening shows no
// selection again.
INT selectedChoice(HWND dialog, int comboId) {
  return static_cast<INT>(SendDlgItemMessage(dialog, comboId, CB_GETCURSEL, 0, 0));
}

BOOL onInit(HWND dialog) {
  initSecondaryDialog(dialog);
  fillChoices(dialog, hotkeyCombo, hotkeyChoiceNames, hotkeyChoiceCount, settings.HotKey);
  fillChoices(dialog, colourCombo, colourChoiceNames, colourChoiceCount, settings.SkinID);
  SetDlgItemText(dialog, pathEdit, settings.Path);
  SetDlgItemText(dialog, captionEdit, settings.Caption);
  CheckDlgButton(dialog, hideCheck, settings.HideDlg ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(dialog, autorunCheck, settings.Autorun ? BST_CHECKED : BST_UNCHECKED);
  SetForegroundWindow(dialog);
  return TRUE;
}

void apply(HWND dialog) {
  // The record must be complete before the calls below, since writeSettings and applyTheme take
  // their values from it and not from the controls.
  settings.HideDlg = checked(dialog, hideCheck) ? 1 : 0;
  settings.Autorun = checked(dialog, autorunCheck) ? 1 : 0;
  settings.HotKey = selectedChoice(dialog, hotkeyCombo);
  settings.SkinID = selectedChoice(dialog, colourCombo);
  // Cut to 49 units and terminated, so the field can always be stored whole.
  GetDlgItemText(dialog, pathEdit, settings.Path, SettingsTextCapacity);
  GetDlgItemText(dialog, captionEdit, settings.Caption, SettingsTextCapacity);
  updateStartupShortcut(checked(dialog, autorunCheck) ? 1 : 0);
  // Stays 1 even after a successful write, because writeSettings takes the record as const.
  settings.dirty = 1;
  // Stored at once, as Exit stores it: a program ended by a close request, a signal or the
  // session's end keeps what the user confirmed.
  if (!writeSettings(settings)) MessageBox(dialog, settingsNotStored, ProgramText::productShortName, MB_OK);
  applyTheme();
  armReturnHotkey();
  EndDialog(dialog, IDOK);
}

// Works on the edit field and leaves settings.Path alone, so a picked folder is still dropped if
// the options are cancelled. After a cancelled picker the buffer holds what was put in here, and
// the last line writes the same path back.
void chooseFolder(HWND dialog) {
  GetDlgItemText(dialog, pathEdit, folderPickerBuffer, folderPickerCapacity);
  runProgramDialog(LayoutTemplate::folderPicker, dialog, folderPickerDialogProc);
  SetDlgItemText(dialog, pathEdit, folderPickerBuffer);
}

INT_PTR onCommand(HWND dialog, WORD id) {
  switch (id) {
    case okButton:
      apply(dialog);
      return TRUE;
    case cancelButton:
      armReturnHotkey();
      EndDialog(dialog, IDCANCEL);
      return TRUE;
    case defaultsButton:
      writeDefaultSettings(settings);
      applyTheme();
      // Ends with the button's own number, which lets the caller tell this result from IDOK and
      // IDCANCEL.
      EndDialog(dialog, defaultsButton);
      return TRUE;
    case browseButton:
      chooseFolder(dialog);
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace

INT_PTR CALLBACK optionsDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      return onInit(dialog);
    case WM_SIZE:
      return relayoutSecondaryDialog(dialog, LayoutTemplate::options);
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSTATIC:
      return themeColourAnswer(message, wParam);
    case WM_COMMAND:
      return onCommand(dialog, LOWORD(wParam));
    case WM_CLOSE:
      EndDialog(dialog, IDCANCEL);
      return TRUE;
    default:
      return FALSE;
  }
}
