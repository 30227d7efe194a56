#include "telephony/TypedNumberLookup.h"

#include "device/winuser.h"
#include "resources/ResourceIds.h"
#include "telephony/SubscriberText.h"

namespace {

constexpr int minimumTypedLength = 6;
constexpr LPCWSTR nothingTyped = u"Chưa nhập, hoặc số máy không hợp lệ";

}  // namespace

void lookupTypedNumber(HWND mainWindow, bool checkLength) {
  WCHAR typed[typedNumberCapacity] = {};
  const UINT length = GetDlgItemText(mainWindow, MainWindowControl::numberEdit, typed, typedNumberCapacity);
  if (checkLength && length < minimumTypedLength) {
    SetDlgItemText(mainWindow, MainWindowControl::infoEdit, nothingTyped);
    return;
  }
  WCHAR text[SubscriberTextCapacity] = {};
  describeNumber(typed, text);
  SetDlgItemText(mainWindow, MainWindowControl::infoEdit, text);
}
