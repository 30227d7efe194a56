/*
 * Collects the criteria of a search and starts it. The fields are checked and written one after
 * another into the shared SearchRequest, the counters of an earlier search are reset,
 * runSearchPage runs, and the results dialog opens if it returns true. runSearchPage takes no
 * arguments, so what it needs from this dialog's fields must be in the shared request before the
 * call.
 */
#include "dialogs/ExtendedSearchDialog.h"

#include <cstring>

#include "device/winuser.h"
#include "dialogs/ProvinceData.h"
#include "dialogs/SearchResultsDialog.h"
#include "directory/AreaCodeTable.h"
#include "directory/FindNoCase.h"
#include "directory/NumberParser.h"
#include "directory/SearchRequest.h"
#include "directory/SearchResults.h"
#include "resources/ExtendedSearchResources.h"
#include "resources/ProgramTexts.h"
#include "resources/ResourceIds.h"
#include "settings/SecondaryDialog.h"
#include "settings/Settings.h"

namespace {

using namespace ExtendedSearchControl;

constexpr LPCWSTR keywordTooShort = u"Phải nhập từ khóa lớn hơn 2 ký tự";
constexpr LPCWSTR noCriterion = u"Phải nhập chọn tiêu chí tìm kiếm";
constexpr LPCWSTR pageTooLarge = u"Nhập tối đa 100 bản ghi cho một trang tìm kiếm";
constexpr LPCWSTR initialPageSize = u"10";
constexpr LPCWSTR initialTimeBudget = u"30";

constexpr int shortestKeyword = 3;
constexpr INT largestPage = SearchResults::capacity;
constexpr int provinceTextCapacity = 50;
constexpr int numberFieldCapacity = 5;  // four digits and the terminator

bool checked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }

// GetDlgItemText copies at most four characters and the terminator, so 12345 is read as 1234.
INT numberField(HWND dialog, int id) {
  WCHAR text[numberFieldCapacity] = {};
  GetDlgItemText(dialog, id, text, numberFieldCapacity);
  return decimalValue(text);
}

BOOL onInit(HWND dialog) {
  initSecondaryDialog(dialog);
  int listed = 0;
  for (int row = 0; row < AreaCodeTable::rowCount; ++row) {
    // Provinces without data are left out, so position 0 of the combo may be a later table row.
    if (!provinceDataPresent(settings.Path, AreaCodeTable::code(row))) continue;
    SendDlgItemMessage(dialog, provinceCombo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(AreaCodeTable::name(row)));
    ++listed;
  }
  // With no province listed there is nothing to search, so the button is disabled instead.
  if (listed > 0)
    SendDlgItemMessage(dialog, provinceCombo, CB_SETCURSEL, 0, 0);
  else
    EnableWindow(GetDlgItem(dialog, searchButton), FALSE);
  CheckDlgButton(dialog, byNameCheck, BST_CHECKED);
  CheckDlgButton(dialog, byAddressCheck, BST_UNCHECKED);
  SetDlgItemText(dialog, pageSizeEdit, initialPageSize);
  SetDlgItemText(dialog, timeBudgetEdit, initialTimeBudget);
  SetForegroundWindow(dialog);
  return TRUE;
}

// The combo lists only provinces with data, so its position is no table row: the row is found
// again by its name.
void takeProvince(HWND dialog, SearchRequest& request) {
  WCHAR text[provinceTextCapacity] = {};
  GetDlgItemText(dialog, provinceCombo, text, provinceTextCapacity);
  for (int row = 0; row < AreaCodeTable::rowCount; ++row) {
    // The first matching row wins; without a match provinceIndex keeps the value it had in the
    // request.
    if (findNoCase(text, AreaCodeTable::name(row), 0) != -1) {
      request.provinceIndex = row;
      break;
    }
  }
  // Taken from the index after the loop, so that code and index agree whether or not a row
  // matched.
  request.areaCode = AreaCodeTable::code(request.provinceIndex);
}

void search(HWND dialog) {
  SearchRequest& request = SearchRequest::instance();
  // The request is kept between searches; without clearing, a shorter keyword would leave the tail
  // of a longer one behind its terminator.
  std::memset(request.keyword, 0, sizeof request.keyword);
  const UINT keywordLength = GetDlgItemText(dialog, keywordEdit, request.keyword, SearchRequest::keywordCapacity);
  // Two characters are refused, three pass. The length counts UTF-16 units, so a letter with a
  // separate combining mark counts as two.
  if (keywordLength < shortestKeyword) {
    MessageBox(dialog, keywordTooShort, ProgramText::productShortName, MB_OK);
    return;
  }
  request.byName = checked(dialog, byNameCheck) ? 1 : 0;
  request.byAddress = checked(dialog, byAddressCheck) ? 1 : 0;
  if (!request.byName && !request.byAddress) {
    MessageBox(dialog, noCriterion, ProgramText::productShortName, MB_OK);
    return;
  }
  takeProvince(dialog, request);
  request.pageSize = numberField(dialog, pageSizeEdit);
  request.timeBudget = numberField(dialog, timeBudgetEdit);
  if (request.pageSize > largestPage) {
    MessageBox(dialog, pageTooLarge, ProgramText::productName, MB_OK);
    return;
  }
  // Count and resume index go back to zero before the first page, so that neither carries over
  // from an earlier search; a refused search leaves both untouched.
  SearchResults::instance().count = 0;
  request.resumeIndex = 0;
  if (runSearchPage()) runProgramDialog(LayoutTemplate::searchResults, dialog, searchResultsDialogProc);
}

INT_PTR onCommand(HWND dialog, WORD id) {
  switch (id) {
    case searchButton:
      search(dialog);
      return TRUE;
    case cancelButton:
      EndDialog(dialog, IDCANCEL);
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace

INT_PTR CALLBACK extendedSearchDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      return onInit(dialog);
    case WM_SIZE:
      return relayoutSecondaryDialog(dialog, LayoutTemplate::extendedSearch);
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
