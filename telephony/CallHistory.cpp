#include "telephony/CallHistory.h"

#include "device/phone.h"
#include "device/winuser.h"
#include "resources/ProgramTexts.h"
#include "resources/TextFormat.h"

namespace {

constexpr std::size_t minimumNumberLength = 6;

std::u16string localTimeText(const FILETIME& utc) {
  FILETIME local{};
  SYSTEMTIME time{};
  if (!FileTimeToLocalFileTime(&utc, &local) || !FileTimeToSystemTime(&local, &time)) time = SYSTEMTIME{};
  return formatText(ProgramText::callTimeFormat, {time.wHour, time.wMinute, time.wSecond, time.wDay, time.wMonth});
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
  if (entry.pszName) return formatText(ProgramText::callLineWithName, {entry.pszNumber, entry.pszName, ProgramText::callKindWord(entry.kind), time.c_str()});
  return formatText(ProgramText::callLineWithoutName, {entry.pszNumber, ProgramText::callKindWord(entry.kind), time.c_str()});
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
