/*
 * Reads the phone's call log entry by entry and appends one formatted line to the list box for
 * each entry with a long enough number. The numbering plan decides how the number is written, and
 * the text before the first '.' is what the history dialog later reads back as the number to call.
 */
#include "telephony/CallHistory.h"

#include "device/phone.h"
#include "device/winuser.h"
#include "directory/ReportedNumber.h"
#include "resources/ProgramTexts.h"
#include "resources/TextFormat.h"
#include "settings/NumberPlanSetting.h"

namespace {

constexpr std::size_t minimumNumberLength = 6;

std::u16string localTimeText(const FILETIME& utc) {
  FILETIME local{};
  SYSTEMTIME time{};
  // A failed conversion gives a time of all zeros, never a half-filled one.
  if (!FileTimeToLocalFileTime(&utc, &local) || !FileTimeToSystemTime(&local, &time)) time = SYSTEMTIME{};
  return formatText(ProgramText::callTimeFormat, {time.wHour, time.wMinute, time.wSecond, time.wDay, time.wMonth});
}

bool listable(const CallLogEntry& entry) {
  if (!entry.pszNumber) return false;
  // Counts no further than six: "113" stops at 3 and is left out, while "024382" reaches 6 and is
  // listed.
  std::size_t n = 0;
  while (n < minimumNumberLength && entry.pszNumber[n]) ++n;
  return n >= minimumNumberLength;
}

}  // namespace

std::u16string callHistoryLine(const CallLogEntry& entry, NumberPlan plan) {
  const std::u16string time = localTimeText(entry.ftStartTime);
  // Under today's plan a number of Vietnam is listed in today's form, whose digits up to the
  // line's first '.' are the national number that the details and the call take.
  const ReportedNumber read = readReportedNumber(entry.pszNumber, plan);
  // An empty shown form means there is nothing to rewrite, and the number appears as logged.
  const LPCWSTR number = read.shown.empty() ? entry.pszNumber : read.shown.c_str();
  const LPCWSTR kind = ProgramText::callKindWord(entry.kind);
  if (entry.pszName) return formatText(ProgramText::callLineWithName, {number, entry.pszName, kind, time.c_str()});
  return formatText(ProgramText::callLineWithoutName, {number, kind, time.c_str()});
}

int fillCallHistory(HWND listBox) {
  HANDLE log = nullptr;
  if (PhoneOpenCallLog(&log) != S_OK) return 0;
  CallLogEntry entry{};
  entry.cbSize = sizeof entry;
  int count = 0;
  // Read once, so that all lines of one filling follow the same plan.
  const NumberPlan plan = readNumberPlanSetting();
  while (PhoneGetCallLogEntry(log, &entry) == S_OK) {
    if (!listable(entry)) continue;
    const std::u16string line = callHistoryLine(entry, plan);
    SendMessage(listBox, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
    ++count;
  }
  PhoneCloseCallLog(log);
  return count;
}
