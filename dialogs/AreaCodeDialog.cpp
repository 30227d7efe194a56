/*
 * Shows the area code, data state and scaled entry count of one province at a time. Opening fills
 * the combo from AreaCodeTable and, if there is data, shows row 0; a later selection change shows
 * the row at the combo's position. Both go through showRow, which asks anew whether the province's
 * data is present and differs only in the factor it is given.
 */
#include "dialogs/AreaCodeDialog.h"

#include <cstdint>
#include <string>

#include "dialogbase/MainWindowHandle.h"
#include "device/winuser.h"
#include "dialogs/ProvinceData.h"
#include "directory/AreaCodeTable.h"
#include "resources/AreaCodeResources.h"
#include "resources/ResourceIds.h"
#include "settings/SecondaryDialog.h"
#include "settings/Settings.h"

namespace {

using namespace AreaCodeControl;

constexpr LPCWSTR dataReady = u"Dữ liệu sẵn sàng";
constexpr LPCWSTR noData = u"Không có dữ liệu";

// The total shown is the entry count scaled: by 13/10 at opening, by 11/10 after a change of
// province (the same as the product with the doubles 1.3 and 1.1, truncated).
struct TotalFactor {
  std::int64_t numerator;
  std::int64_t denominator;
};
constexpr TotalFactor openingFactor{13, 10};
constexpr TotalFactor changeFactor{11, 10};

std::u16string decimal(long long value) {
  const std::string digits = std::to_string(value);
  return std::u16string(digits.begin(), digits.end());
}

void showRow(HWND dialog, int row, TotalFactor factor) {
  const INT code = AreaCodeTable::code(row);
  // Code 4 is shown as 04.
  SetDlgItemText(dialog, areaCodeEdit, (u"0" + decimal(code)).c_str());
  if (!provinceDataPresent(settings.Path, code)) {
    SetDlgItemText(dialog, stateEdit, noData);
    SetDlgItemText(dialog, totalEdit, u"0");
    return;
  }
  // Multiplying first keeps the share of the last digit: 1005 entries give 13065 / 10 = 1306 at
  // opening and 11055 / 10 = 1105 after a change, where dividing first would give 1300 and 1100.
  const std::int64_t total = provinceIndexEntries(settings.Path, code) * factor.numerator / factor.denominator;
  SetDlgItemText(dialog, stateEdit, dataReady);
  SetDlgItemText(dialog, totalEdit, decimal(total).c_str());
}

BOOL onInit(HWND dialog) {
  initSecondaryDialog(dialog);
  int rowsWithData = 0;
  for (int row = 0; row < AreaCodeTable::rowCount; ++row) {
    // Every row is added, with or without data, so combo position and table row agree as long as
    // the combo does not sort.
    SendDlgItemMessage(dialog, provinceCombo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(AreaCodeTable::name(row)));
    rowsWithData += provinceDataPresent(settings.Path, AreaCodeTable::code(row));
  }
  // One province with data is enough to open on row 0, even when row 0 itself has none; with no
  // data for any row, nothing is selected and the fields are not filled.
  if (rowsWithData > 0) {
    SendDlgItemMessage(dialog, provinceCombo, CB_SETCURSEL, 0, 0);
    showRow(dialog, 0, openingFactor);
  }
  SetForegroundWindow(dialog);
  return TRUE;
}

INT_PTR onCommand(HWND dialog, WORD id, WORD notification) {
  switch (id) {
    case provinceCombo:
      if (notification != CBN_SELCHANGE) return FALSE;
      showRow(dialog, static_cast<int>(SendDlgItemMessage(dialog, provinceCombo, CB_GETCURSEL, 0, 0)), changeFactor);
      return TRUE;
    case IDOK:
    case closeButton:
      armReturnHotkey();
      EndDialog(dialog, id);
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace

INT_PTR CALLBACK areaCodeDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      return onInit(dialog);
    case WM_SIZE:
      return relayoutSecondaryDialog(dialog, LayoutTemplate::areaCodes);
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSTATIC:
      return themeColourAnswer(message, wParam);
    case WM_COMMAND:
      return onCommand(dialog, LOWORD(wParam), HIWORD(wParam));
    case WM_CLOSE:
      EndDialog(dialog, IDCANCEL);
      return TRUE;
    default:
      return FALSE;
  }
}
