#include "app/SecondaryDialogs.h"

#include "app/MainWindowHandle.h"
#include "device/winuser.h"
#include "resources/ResourceIds.h"

namespace {

struct SecondaryDialog {
  WORD command;
  WORD templateId;  // the portrait template, which the dialog is created from
  DLGPROC procedure;  // null while the dialog is not built: the command only disarms the hotkey
};

constexpr SecondaryDialog secondaryDialogs[] = {
    {MenuCommand::about, LayoutTemplate::about, nullptr},
    {MenuCommand::options, LayoutTemplate::options, nullptr},
    {MenuCommand::extendedSearch, LayoutTemplate::extendedSearch, nullptr},
    {MenuCommand::areaCodes, LayoutTemplate::areaCodes, nullptr},
    {MenuCommand::privateSubscribers, LayoutTemplate::privateEditor, nullptr},
    {MainWindowControl::historyButton, LayoutTemplate::callHistory, nullptr},
};

}  // namespace

bool runSecondaryDialog(HWND owner, WORD command) {
  for (const SecondaryDialog& dialog : secondaryDialogs) {
    if (dialog.command != command) continue;
    disarmReturnHotkey();
    if (dialog.procedure)
      DialogBoxParam(programInstance, MAKEINTRESOURCE(dialog.templateId), owner, dialog.procedure, 0);
    return true;
  }
  return false;
}
