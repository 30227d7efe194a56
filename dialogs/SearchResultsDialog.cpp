/*
 * Shows a page of search results as a list, with the details of the selected line, a call to it
 * and a button for the next page. The request and the results are the program's shared instances;
 * opening the dialog runs no search but lists what the results hold then, so a run has to come
 * first. listResults copies them into listedPage, which the details are read from, while a call
 * takes its number from the line's own text. The next page goes through runSearchPage, and only a
 * run that succeeds replaces the list.
 */
#include "dialogs/SearchResultsDialog.h"

#include <algorithm>
#include <string>

#include "dialogbase/LayoutTemplates.h"
#include "device/winuser.h"
#include "dialogs/SearchResultTexts.h"
#include "directory/DirectoryStore.h"
#include "directory/SearchRequest.h"
#include "directory/SearchResults.h"
#include "resources/ProgramTexts.h"
#include "resources/ResourceIds.h"
#include "resources/SearchResultsResources.h"
#include "settings/NumberPlanSetting.h"
#include "settings/SecondaryDialog.h"
#include "settings/Settings.h"
#include "settings/WaitCursor.h"
#include "telephony/Calls.h"

namespace {

using namespace SearchResultsControl;

constexpr LPCWSTR noneChosen = u"Chưa chọn thuê bao ";
constexpr LPCWSTR noMoreResults = u"Không tìm thêm được kết quả nào!";
constexpr int listExtentPixels = 1000;
constexpr int callNumberCapacity = 20;

// The page the list shows. A run that fails may already have put private matches into the
// results while the list still shows the page before, so the lines' details come from here.
struct ListedPage {
  SubscriberRecord records[SearchResults::capacity];
  INT count;
};
ListedPage listedPage{};

std::u16string decimal(long long value) {
  const std::string digits = std::to_string(value);
  return std::u16string(digits.begin(), digits.end());
}

// Finds the record through the line's item data, not its position, so the two still match if the
// list box orders its lines differently from the records. Without a selection the details stay as
// they are.
void showDetails(HWND dialog) {
  const LRESULT line = SendDlgItemMessage(dialog, resultList, LB_GETCURSEL, 0, 0);
  if (line == LB_ERR) return;
  const LRESULT index = SendDlgItemMessage(dialog, resultList, LB_GETITEMDATA, static_cast<WPARAM>(line), 0);
  // A failed LB_GETITEMDATA answers LB_ERR, which is negative, so this range check covers it too.
  if (index < 0 || index >= listedPage.count) return;
  SetDlgItemText(dialog, detailsEdit,
                 resultDetails(listedPage.records[index], SearchRequest::instance().provinceIndex).c_str());
}

void listResults(HWND dialog) {
  const SearchResults& results = SearchResults::instance();
  // The clamp keeps the copy inside both arrays: a negative count lists nothing, one above the
  // capacity lists just the capacity.
  listedPage.count = std::clamp<INT>(results.count, 0, SearchResults::capacity);
  std::copy(results.records, results.records + listedPage.count, listedPage.records);
  SendDlgItemMessage(dialog, resultList, LB_RESETCONTENT, 0, 0);
  // An empty page selects no line, so the details of the page before would otherwise remain.
  SetDlgItemText(dialog, detailsEdit, u"");
  const NumberPlan plan = readNumberPlanSetting();
  for (INT i = 0; i < listedPage.count; ++i) {
    const std::u16string line = resultListLine(listedPage.records[i], plan);
    const LRESULT at = SendDlgItemMessage(dialog, resultList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
    // Ties the line to its record by the position the list box gave it; a negative answer means
    // that the line was not added.
    if (at >= 0) SendDlgItemMessage(dialog, resultList, LB_SETITEMDATA, static_cast<WPARAM>(at), i);
  }
  if (listedPage.count > 0) {
    // LB_SETCURSEL sent by the program raises no LBN_SELCHANGE, so the details of the first line
    // are filled in by hand.
    SendDlgItemMessage(dialog, resultList, LB_SETCURSEL, 0, 0);
    showDetails(dialog);
  }
}

void showRunState(HWND dialog) {
  // A resumeIndex of -1 means that the request has no further page to run.
  EnableWindow(GetDlgItem(dialog, findNextButton), SearchRequest::instance().resumeIndex != -1);
  SetDlgItemText(dialog, countEdit, decimal(SearchResults::instance().count).c_str());
}

// The landscape template has no caption over the details, which would otherwise stay at its
// portrait place, over the details edit.
INT_PTR onSize(HWND dialog) {
  ShowWindow(GetDlgItem(dialog, detailsCaption), screenIsPortrait() ? SW_SHOW : SW_HIDE);
  return relayoutSecondaryDialog(dialog, LayoutTemplate::searchResults);
}

BOOL onInit(HWND dialog) {
  initSecondaryDialog(dialog);
  listResults(dialog);
  SendDlgItemMessage(dialog, resultList, LB_SETHORIZONTALEXTENT, listExtentPixels, 0);
  showRunState(dialog);
  SetForegroundWindow(dialog);
  return TRUE;
}

void call(HWND dialog) {
  const HWND list = GetDlgItem(dialog, resultList);
  const LRESULT line = SendMessage(list, LB_GETCURSEL, 0, 0);
  if (line == LB_ERR) {
    MessageBox(dialog, noneChosen, ProgramText::productShortName, MB_OK);
    return;
  }
  const LRESULT length = SendMessage(list, LB_GETTEXTLEN, static_cast<WPARAM>(line), 0);
  if (length < 0) return;
  // LB_GETTEXTLEN does not count the terminator that LB_GETTEXT writes, hence the one unit more.
  std::u16string text(static_cast<std::size_t>(length) + 1, u'\0');
  SendMessage(list, LB_GETTEXT, static_cast<WPARAM>(line), reinterpret_cast<LPARAM>(text.data()));
  WCHAR digits[callNumberCapacity] = {};
  extractCallNumber(text.c_str(), digits);
  placeCall(digits, 1);
}

// When the run returns 0, the list, its selection and listedPage stay, so the user can go on with
// the page shown. The run state is refreshed either way, since a failed run may have changed it
// too.
void findNext(HWND dialog) {
  if (runSearchPage())
    listResults(dialog);
  else
    MessageBox(dialog, noMoreResults, ProgramText::productShortName, MB_OK);
  showRunState(dialog);
}

INT_PTR onCommand(HWND dialog, WORD id, WORD notification) {
  switch (id) {
    case resultList:
      if (notification == LBN_SELCHANGE) showDetails(dialog);
      return FALSE;
    case callButton:
      call(dialog);
      return TRUE;
    case findNextButton:
      findNext(dialog);
      return TRUE;
    case backButton:
      EndDialog(dialog, IDCANCEL);
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace

// Hands the shared records and count to the search to be written in place, which is why the dialog
// keeps its own copy of the page it lists.
int runSearchPage() {
  DirectoryStore store(settings.Path, 0);
  WaitCursor wait;
  SearchResults& results = SearchResults::instance();
  return store.search(SearchRequest::instance(), results.records, results.count);
}

INT_PTR CALLBACK searchResultsDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      return onInit(dialog);
    case WM_SIZE:
      return onSize(dialog);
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
