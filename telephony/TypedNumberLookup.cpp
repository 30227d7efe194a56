/*
 * Takes the number typed in the main window, has describeNumber compose its text and puts that in
 * the info field; a text refused for its length never reaches describeNumber.
 */
#include "telephony/TypedNumberLookup.h"

#include "device/winuser.h"
#include "resources/ResourceIds.h"
#include "settings/NumberPlanSetting.h"
#include "telephony/SubscriberText.h"

namespace {

constexpr int minimumTypedLength = 6;
constexpr LPCWSTR nothingTyped = u"Chưa nhập, hoặc số máy không hợp lệ";

}  // namespace

UINT readTypedNumber(HWND mainWindow, WCHAR (&typed)[todaysTypedNumberCapacity]) {
  const int capacity = readNumberPlanSetting() == NumberPlan::today ? todaysTypedNumberCapacity : typedNumberCapacity;
  return GetDlgItemText(mainWindow, MainWindowControl::numberEdit, typed, capacity);
}

void lookupTypedNumber(HWND mainWindow, bool checkLength) {
  WCHAR typed[todaysTypedNumberCapacity] = {};
  const UINT length = readTypedNumber(mainWindow, typed);
  // Without checkLength even an empty field goes on to describeNumber; with it, five units are
  // refused and six pass.
  if (checkLength && length < minimumTypedLength) {
    SetDlgItemText(mainWindow, MainWindowControl::infoEdit, nothingTyped);
    return;
  }
  WCHAR text[SubscriberTextCapacity] = {};
  describeNumber(typed, text);
  SetDlgItemText(mainWindow, MainWindowControl::infoEdit, text);
}
