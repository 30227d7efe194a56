#include "dialogs/PrivateSubscriberDialog.h"

#include <cstdint>
#include <string>

#include "device/winuser.h"
#include "directory/AreaCodeTable.h"
#include "directory/DataLock.h"
#include "directory/NumberParser.h"
#include "directory/PrivateStore.h"
#include "directory/ReportedNumber.h"
#include "directory/SubscriberRecord.h"
#include "resources/PrivateSubscriberResources.h"
#include "resources/ProgramTexts.h"
#include "resources/ResourceIds.h"
#include "settings/NumberPlanSetting.h"
#include "settings/SecondaryDialog.h"
#include "settings/Settings.h"

namespace {

using namespace PrivateSubscriberControl;

constexpr LPCWSTR alreadyStored = u"Số máy đã có phải xóa trước";
constexpr LPCWSTR updated = u"Cập nhật thành công";
// Another writer (another process, kestreldir) kept the store's lock for longer than the
// lock waits.
constexpr LPCWSTR storeBusy = u"Dữ liệu đang được ghi, hãy thử lại sau";
// Name, TAB, address and terminator share an entry's 200 units: the two fields together
// hold 198. Input that does not fit is refused, never stored shortened.
constexpr LPCWSTR textTooLong = u"Tên và địa chỉ thuê bao dài quá 198 ký tự";

// The number field is read as at most 11 units; a number needs 6 of them and a value of at
// least 99999.
constexpr int numberCapacity = 12;
constexpr int shortestNumber = 6;
constexpr INT smallestNumber = 99999;

// The decimal value saturates beyond 32 bits, so such a number would be stored as another
// one: it is refused instead.
bool beyond32Bits(const WCHAR* text) {
  while (*text == u' ' || *text == u'\t') ++text;
  if (*text == u'+' || *text == u'-') ++text;
  long long value = 0;
  for (; *text >= u'0' && *text <= u'9'; ++text) {
    value = value * 10 + (*text - u'0');
    if (value > INT32_MAX) return true;
  }
  return false;
}

void tell(HWND dialog, LPCWSTR text) { MessageBox(dialog, text, ProgramText::productShortName, MB_OK); }

void showCount(HWND dialog) {
  const std::string digits = std::to_string(privateEntryCount(settings.Path));
  SetDlgItemText(dialog, countEdit, std::u16string(digits.begin(), digits.end()).c_str());
}

INT selectedAreaCode(HWND dialog) {
  return AreaCodeTable::code(static_cast<int>(SendDlgItemMessage(dialog, provinceCombo, CB_GETCURSEL, 0, 0)));
}

// Under today's numbering plan a whole number of today with its trunk 0 ("02438251234",
// "0912345678") names its province, or that it is a mobile, by itself, and is stored under the
// directory's own area code; any other text is a local number of the province chosen.
bool todaysWholeNumber(const WCHAR* number, INT& areaCode, INT& localNumber) {
  if (number[0] != u'0' || readNumberPlanSetting() != NumberPlan::today) return false;
  const ReportedNumber read = readReportedNumber(number, NumberPlan::today);
  if (!read.identifiable()) return false;
  areaCode = read.areaCode;
  localNumber = read.localNumber;
  return true;
}

BOOL onInit(HWND dialog) {
  initSecondaryDialog(dialog);
  for (int row = 0; row < AreaCodeTable::rowCount; ++row)
    SendDlgItemMessage(dialog, provinceCombo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(AreaCodeTable::name(row)));
  SendDlgItemMessage(dialog, provinceCombo, CB_SETCURSEL, 0, 0);
  showCount(dialog);
  SetForegroundWindow(dialog);
  return TRUE;
}

void add(HWND dialog) {
  INT areaCode = selectedAreaCode(dialog);
  WCHAR number[numberCapacity] = {};
  const int length = static_cast<int>(GetDlgItemText(dialog, numberEdit, number, numberCapacity));
  INT localNumber = decimalValue(number);
  if (!todaysWholeNumber(number, areaCode, localNumber) &&
      (length < shortestNumber || localNumber < smallestNumber || beyond32Bits(number))) {
    tell(dialog, ProgramText::invalidNumber);
    return;
  }
  SubscriberRecord record{};
  record.localNumber = localNumber;
  record.areaCode = areaCode;
  GetDlgItemText(dialog, nameEdit, record.name, SubscriberRecord::textCapacity);
  GetDlgItemText(dialog, addressEdit, record.address, SubscriberRecord::textCapacity);
  if (!privateTextFits(record)) {
    tell(dialog, textTooLong);
    return;
  }
  int added = 0;
  {
    // The check and the append are one step for every other writer of the store (another
    // process, kestreldir), so that a number is never stored twice.
    PrivateStoreLock lock(settings.Path);
    if (!lock.held()) {
      tell(dialog, storeBusy);
      return;
    }
    if (privateExists(settings.Path, localNumber, areaCode) == 1) {
      added = -1;
    } else {
      added = appendPrivate(settings.Path, record) ? 1 : 0;
    }
  }
  if (added < 0) {
    tell(dialog, alreadyStored);
    return;
  }
  if (added) {
    tell(dialog, updated);
    for (int id : {numberEdit, nameEdit, addressEdit}) SetDlgItemText(dialog, id, u"");
  }
  showCount(dialog);
}

void remove(HWND dialog) {
  INT areaCode = selectedAreaCode(dialog);
  WCHAR number[numberCapacity] = {};
  GetDlgItemText(dialog, numberEdit, number, numberCapacity);
  INT localNumber = decimalValue(number);
  todaysWholeNumber(number, areaCode, localNumber);
  {
    PrivateStoreLock lock(settings.Path);
    if (!lock.held()) {
      tell(dialog, storeBusy);
      return;
    }
    deletePrivate(settings.Path, areaCode, localNumber);
  }
  showCount(dialog);
}

INT_PTR onCommand(HWND dialog, WORD id) {
  switch (id) {
    case addButton:
      add(dialog);
      return TRUE;
    case deleteButton:
      remove(dialog);
      return TRUE;
    case cancelButton:
      EndDialog(dialog, IDCANCEL);
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace

INT_PTR CALLBACK privateSubscriberDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      return onInit(dialog);
    case WM_SIZE:
      return relayoutSecondaryDialog(dialog, LayoutTemplate::privateEditor);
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
