/*
 * Lets the user pick a folder from a list filled once, when the dialog opens. listFolders walks
 * the folders recursively into the list box, a selection copies its line to the edit field, and OK
 * copies that field to folderPickerBuffer. The opener therefore fills the buffer beforehand and
 * reads it afterwards; closing or cancelling leaves it as it was.
 */
#include "settings/FolderPicker.h"

#include <string>

#include "device/winbase.h"
#include "device/winuser.h"
#include "resources/FolderPickerResources.h"
#include "resources/ResourceIds.h"
#include "settings/SecondaryDialog.h"
#include "settings/WaitCursor.h"

WCHAR folderPickerBuffer[folderPickerCapacity] = {};

namespace {

using namespace FolderPickerControl;

constexpr int deepestLevel = 3;
constexpr int listExtentPixels = 1000;

// A search that is closed on every path out of its scope.
class FolderSearch {
 public:
  FolderSearch(LPCWSTR pattern, WIN32_FIND_DATA& data) : handle_(FindFirstFile(pattern, &data)) {}
  ~FolderSearch() {
    if (found()) FindClose(handle_);
  }
  // A copy would close the same search handle a second time.
  FolderSearch(const FolderSearch&) = delete;
  FolderSearch& operator=(const FolderSearch&) = delete;
  bool found() const { return handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr; }
  bool next(WIN32_FIND_DATA& data) { return FindNextFile(handle_, &data) != FALSE; }

 private:
  HANDLE handle_;
};

bool listedFolder(const WIN32_FIND_DATA& data) {
  return (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && !(data.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN);
}

BOOL onInit(HWND dialog) {
  initSecondaryDialog(dialog);
  const HWND list = GetDlgItem(dialog, folderList);
  {
    // The inner block ends the wait cursor's life as soon as the walk is done.
    WaitCursor wait;
    listFolders(u"\\", list, 0);
  }
  // A list box does not measure its lines, so without this extent long paths could not be scrolled
  // sideways.
  SendMessage(list, LB_SETHORIZONTALEXTENT, listExtentPixels, 0);
  SetForegroundWindow(dialog);
  return TRUE;
}

void showChosenLine(HWND dialog) {
  const HWND list = GetDlgItem(dialog, folderList);
  const LRESULT line = SendMessage(list, LB_GETCURSEL, 0, 0);
  if (line == LB_ERR) return;
  const LRESULT length = SendMessage(list, LB_GETTEXTLEN, static_cast<WPARAM>(line), 0);
  // LB_GETTEXT takes no capacity, so the length must be checked before the text is fetched. The
  // length leaves out the terminator: 99 units fit, 100 do not. A negative length is LB_ERR.
  if (length < 0 || length >= folderLineCapacity) return;
  WCHAR text[folderLineCapacity] = {};
  SendMessage(list, LB_GETTEXT, static_cast<WPARAM>(line), reinterpret_cast<LPARAM>(text));
  SetDlgItemText(dialog, chosenEdit, text);
}

INT_PTR onCommand(HWND dialog, WORD id, WORD notification) {
  switch (id) {
    case folderList:
      if (notification == LBN_SELCHANGE) showChosenLine(dialog);
      return FALSE;
    case okButton:
      // The edit field decides, not the list's selection, so text already in the field is taken
      // when no line was chosen.
      GetDlgItemText(dialog, chosenEdit, folderPickerBuffer, folderPickerCapacity);
      EndDialog(dialog, IDOK);
      return TRUE;
    case cancelButton:
      EndDialog(dialog, IDCANCEL);
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace

// Depth counts the levels already entered: from "\" at depth 0 it adds "\A\", "\A\B\" and
// "\A\B\C\", and the call for the last one, at depth 3, returns at once. Each call has its own
// search and find data, so the caller's walk goes on undisturbed after the recursion.
int listFolders(LPCWSTR folder, HWND listBox, int depth) {
  if (depth >= deepestLevel) return 0;
  const std::u16string base(folder);
  WIN32_FIND_DATA data{};
  FolderSearch search((base + u"*.*").c_str(), data);
  if (!search.found()) return 0;
  int count = 0;
  do {
    // In a do-while loop, continue still evaluates the condition, so a skipped entry moves the
    // search on.
    if (!listedFolder(data)) continue;
    const std::u16string line = base + data.cFileName + u'\\';
    // A line of 49 units fits together with its terminator; one of 50 is skipped before the
    // recursion, and its subfolders with it.
    if (line.size() >= folderPickerCapacity) continue;
    SendMessage(listBox, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
    // The 1 is the folder's own line: a folder holding two listed, empty subfolders adds 3.
    count += listFolders(line.c_str(), listBox, depth + 1) + 1;
  } while (search.next(data));
  return count;
}

INT_PTR CALLBACK folderPickerDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      return onInit(dialog);
    case WM_SIZE:
      return relayoutSecondaryDialog(dialog, LayoutTemplate::folderPicker);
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
