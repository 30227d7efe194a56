/*
 * Opens secondary dialogs from a table that pairs a command with a template and a dialog
 * procedure. runSecondaryDialog runs the first row that matches and returns after that dialog has
 * closed. Its result says only whether the command was in the table, which lets the main window
 * hand it every command it does not handle itself.
 */
#include "app/SecondaryDialogs.h"

#include "dialogbase/MainWindowHandle.h"
#include "device/winuser.h"
#include "dialogs/AboutDialog.h"
#include "dialogs/AreaCodeDialog.h"
#include "dialogs/ExtendedSearchDialog.h"
#include "dialogs/PrivateSubscriberDialog.h"
#include "resources/ResourceIds.h"
#include "settings/OptionsDialog.h"
#include "telephony/CallHistoryDialog.h"

namespace {

struct SecondaryDialog {
  WORD command;
  WORD templateId;  // the portrait template, which the dialog is created from
  DLGPROC procedure;  // null: the command only disarms the hotkey
};

constexpr SecondaryDialog secondaryDialogs[] = {
    {MenuCommand::about, LayoutTemplate::about, aboutDialogProc},
    {MenuCommand::options, LayoutTemplate::options, optionsDialogProc},
    {MenuCommand::extendedSearch, LayoutTemplate::extendedSearch, extendedSearchDialogProc},
    {MenuCommand::areaCodes, LayoutTemplate::areaCodes, areaCodeDialogProc},
    {MenuCommand::privateSubscribers, LayoutTemplate::privateEditor, privateSubscriberDialogProc},
    {MainWindowControl::historyButton, LayoutTemplate::callHistory, callHistoryDialogProc},
};

}  // namespace

bool runSecondaryDialog(HWND owner, WORD command) {
  for (const SecondaryDialog& dialog : secondaryDialogs) {
    if (dialog.command != command) continue;
    // Has to come before DialogBoxParam, which does not return until the dialog closes; otherwise
    // the hotkey would stay armed all the while.
    disarmReturnHotkey();
    if (dialog.procedure)
      DialogBoxParam(programInstance, MAKEINTRESOURCE(dialog.templateId), owner, dialog.procedure, 0);
    return true;
  }
  return false;
}
