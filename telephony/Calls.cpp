/*
 * Checks numbers and hands them to the phone shell. placeCall insists on a national number with
 * its leading 0, while placeCallAsTyped dials without a check, so its caller asks dialableAsTyped
 * first.
 */
#include "telephony/Calls.h"

#include "dialogbase/MainWindowHandle.h"
#include "device/phone.h"
#include "device/winuser.h"
#include "directory/ReportedNumber.h"
#include "resources/ProgramTexts.h"

namespace {

constexpr std::size_t minimumNumberLength = 6;

std::size_t textLength(const WCHAR* text) {
  std::size_t n = 0;
  if (text)
    while (text[n]) ++n;
  return n;
}

int refuseNumber() {
  MessageBox(mainWindowHandle, ProgramText::invalidNumber, ProgramText::productName, MB_OK);
  return 0;
}

int dial(const WCHAR* number, int promptFirst) {
  MakeCallRequest request{};
  request.cbSize = MAKECALLREQUEST_DEVICE_SIZE;
  request.dwFlags = promptFirst ? PMCF_PROMPTBEFORECALLING : PMCF_DEFAULT;
  request.pszDestAddress = number;
  // Success means that the shell took the request, not that the call was connected.
  return PhoneMakeCall(&request) == S_OK ? 1 : 0;
}

}  // namespace

int placeCall(const WCHAR* number, int promptFirst) {
  // The null test must come first; "0912" is refused for its length and "84912345678" for its
  // first digit.
  if (!number || number[0] != u'0' || textLength(number) < minimumNumberLength) return refuseNumber();
  return dial(number, promptFirst);
}

bool dialableAsTyped(const WCHAR* typed) {
  // A leading 1 to 9, as in "912345678", means that the prefix is missing.
  if (!typed || (typed[0] >= u'1' && typed[0] <= u'9')) return false;
  const ReportedNumber read = readReportedNumber(typed, NumberPlan::today);
  return read.identifiable() || !read.e164.empty();
}

int placeCallAsTyped(const WCHAR* number, int promptFirst) { return dial(number, promptFirst); }

int extractCallNumber(const WCHAR* text, WCHAR* digits, std::size_t capacity) {
  if (!digits || capacity == 0) return 0;
  std::size_t count = 0;
  // One place is kept for the terminator and surplus digits are dropped: with capacity 5,
  // "0912345678" gives "0912" and the result 0.
  for (std::size_t i = 0; text && text[i] && text[i] != u'.'; ++i)
    if (text[i] >= u'0' && text[i] <= u'9' && count + 1 < capacity) digits[count++] = text[i];
  digits[count] = 0;
  return count >= minimumNumberLength ? 1 : 0;
}
