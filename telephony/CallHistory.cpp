#include "telephony/CallHistory.h"

#include "device/phone.h"
#include "device/winuser.h"
#include "directory/ReportedNumber.h"
#include "resources/TextFormat.h"
#include "telephony/SubscriberText.h"

namespace {

constexpr LPCWSTR lineWithName = u"%s.(%s)%slúc %s";
constexpr LPCWSTR lineWithoutName = u"%s.%slúc %s";
constexpr LPCWSTR timeFormat = u"%02d:%02d:%02d %02d/%02d";
constexpr std::size_t minimumNumberLength = 6;

LPCWSTR kindWord(DWORD kind) {
  switch (kind) {
    case CALLLOG_MISSED:
      return u" gọi nhỡ ";
    case CALLLOG_INCOMING:
      return u" gọi đến ";
    case CALLLOG_OUTGOING:
      return u" gọi đi ";
    default:
      return u" ???? ";
  }
}

std::u16string localTimeText(const FILETIME& utc) {
  FILETIME local{};
  SYSTEMTIME time{};
  if (!FileTimeToLocalFileTime(&utc, &local) || !FileTimeToSystemTime(&local, &time)) time = SYSTEMTIME{};
  return formatText(timeFormat, {time.wHour, time.wMinute, time.wSecond, time.wDay, time.wMonth});
}

bool listable(const CallLogEntry& entry) {
  if (!entry.pszNumber) return false;
  std::size_t n = 0;
  while (n < minimumNumberLength && entry.pszNumber[n]) ++n;
  return n >= minimumNumberLength;
}

}  // namespace

std::u16string callHistoryLine(const CallLogEntry& entry) {
  const std::u16string time = localTimeText(entry.ftStartTime);
  // Under today's plan a number of Vietnam is listed in today's form, whose digits up to the
  // line's first '.' are the national number that the details and the call take.
  const ReportedNumber read = readProgramNumber(entry.pszNumber);
  const LPCWSTR number = read.shown.empty() ? entry.pszNumber : read.shown.c_str();
  if (entry.pszName) return formatText(lineWithName, {number, entry.pszName, kindWord(entry.kind), time.c_str()});
  return formatText(lineWithoutName, {number, kindWord(entry.kind), time.c_str()});
}

int fillCallHistory(HWND listBox) {
  HANDLE log = nullptr;
  if (PhoneOpenCallLog(&log) != S_OK) return 0;
  CallLogEntry entry{};
  entry.cbSize = sizeof entry;
  int count = 0;
  while (PhoneGetCallLogEntry(log, &entry) == S_OK) {
    if (!listable(entry)) continue;
    const std::u16string line = callHistoryLine(entry);
    SendMessage(listBox, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
    ++count;
  }
  PhoneCloseCallLog(log);
  return count;
}
