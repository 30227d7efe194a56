/*
 * Chooses which template a dialog is laid out from: the portrait id serves as the dialog's key
 * into a fixed table, and the screen's present shape picks the side of the pair.
 */
#include "dialogbase/LayoutTemplates.h"

#include "dialogbase/DialogLayout.h"
#include "device/winuser.h"

namespace {

using namespace LayoutTemplate;

// Portrait id first: the lookup compares only that one, and a dialog left out of the table gets 0
// from layoutForScreen and is not moved.
constexpr LayoutTemplatePair layoutTemplatePairs[] = {
    {mainWindow, mainWindowLandscape},         {callPopup, callPopupLandscape},
    {about, aboutLandscape},                   {options, optionsLandscape},
    {folderPicker, folderPickerLandscape},     {callHistory, callHistoryLandscape},
    {extendedSearch, extendedSearchLandscape}, {searchResults, searchResultsLandscape},
    {areaCodes, areaCodesLandscape},           {privateEditor, privateEditorLandscape},
};

}  // namespace

const LayoutTemplatePair* findLayoutTemplatePair(WORD portraitId) {
  for (const LayoutTemplatePair& pair : layoutTemplatePairs)
    if (pair.portrait == portraitId) return &pair;
  return nullptr;
}

// A 240 by 320 screen gives true, 320 by 240 false.
bool screenIsPortrait() { return GetSystemMetrics(SM_CYSCREEN) > GetSystemMetrics(SM_CXSCREEN); }

int layoutForScreen(HINSTANCE instance, HWND dialog, WORD portraitId) {
  const LayoutTemplatePair* pair = findLayoutTemplatePair(portraitId);
  if (!pair) return 0;
  return applyDialogLayout(instance, dialog, screenIsPortrait() ? pair->portrait : pair->landscape);
}
