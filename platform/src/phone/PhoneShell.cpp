// The phone shell's call log and dialler of device/phone.h.

#include "device/phone.h"

#include <string>

#include "device/winuser.h"
#include "phone/CallLogStore.h"
#include "phone/FileTimes.h"
#include "phone/PhoneState.h"
#include "platform/Telephony.h"

namespace platform::phone {
namespace {

// Longest destination the dialler takes; a request's text is never read beyond it.
constexpr std::size_t longestDestination = 80;
constexpr char16_t promptCaption[] = u"Phone";

// Null for a handle that is not open. The pointer stays good until that log is closed or the phone
// state is reset.
OpenCallLog* findLog(HANDLE handle) {
  auto log = phoneState().logs.find(reinterpret_cast<std::uintptr_t>(handle));
  return log == phoneState().logs.end() ? nullptr : log->second.get();
}

// The destination, or empty when it is missing, unterminated within the bound or holds a
// control character.
std::u16string destination(LPCWSTR text) {
  if (!text) return {};
  std::u16string number;
  // The bound is inclusive so that a text of exactly 80 units still has its terminator read at
  // index 80. With 81 units no zero turns up by then, and the result is empty.
  for (std::size_t i = 0; i <= longestDestination; ++i) {
    if (text[i] == 0) return number;
    if (text[i] < 0x20) return {};
    number.push_back(text[i]);
  }
  return {};
}

// OK dials; Cancel means no call, and the request still counts as handled.
enum class Prompt { dial, declined, failed };

Prompt askFirst(const std::u16string& number) {
  const std::u16string question = u"Gọi " + number + u"?";
  switch (MessageBox(nullptr, question.c_str(), promptCaption, MB_OKCANCEL | MB_ICONQUESTION)) {
    case IDOK:
      return Prompt::dial;
    case IDCANCEL:
      return Prompt::declined;
    default:
      return Prompt::failed;
  }
}

}  // namespace
}  // namespace platform::phone

using namespace platform::phone;

HRESULT PhoneOpenCallLog(HANDLE* phLog) {
  if (!phLog) return E_INVALIDARG;
  *phLog = nullptr;
  // Reading comes before a handle is given out, so a failed read leaves nothing open and the
  // caller's handle null.
  std::optional<std::vector<platform::phone::CallRecord>> records = readCallLog();
  if (!records) return E_FAIL;
  PhoneState& s = phoneState();
  // Handles rise in steps of 4 and are not reused until the state is reset, so a closed handle
  // cannot reach a log opened later.
  const std::uintptr_t handle = s.nextLogHandle;
  s.nextLogHandle += 4;
  auto log = std::make_unique<OpenCallLog>();
  log->records = std::move(*records);
  s.logs.emplace(handle, std::move(log));
  *phLog = reinterpret_cast<HANDLE>(handle);
  return S_OK;
}

// Each call hands out the next entry. Its texts belong to the log: the next successful call
// overwrites them and closing the log frees them. At the end S_FALSE leaves the caller's entry
// untouched.
HRESULT PhoneGetCallLogEntry(HANDLE hLog, CallLogEntry* pEntry) {
  OpenCallLog* log = findLog(hLog);
  if (!log || !pEntry || pEntry->cbSize < sizeof(CallLogEntry)) return E_INVALIDARG;
  if (log->next >= log->records.size()) return S_FALSE;
  const platform::phone::CallRecord& record = log->records[log->next++];
  // Both strings get their new text before c_str() is taken below, because an assignment may move
  // the buffer.
  log->number = record.number.value_or(u"");
  log->name = record.name.value_or(u"");
  const FILETIME start = fileTimeFromUnixSeconds(record.startUtc);
  pEntry->ftStartTime = start;
  pEntry->ftEndTime = start;
  pEntry->kind = static_cast<DWORD>(record.kind);
  pEntry->dwFlags = 0;
  pEntry->dwReserved = 0;
  // A record without a number gives a null pointer, which keeps it apart from one whose number is
  // empty.
  pEntry->pszNumber = record.number ? log->number.c_str() : nullptr;
  pEntry->pszName = record.name ? log->name.c_str() : nullptr;
  return S_OK;
}

HRESULT PhoneCloseCallLog(HANDLE hLog) {
  return phoneState().logs.erase(reinterpret_cast<std::uintptr_t>(hLog)) == 1 ? S_OK : E_INVALIDARG;
}

HRESULT PhoneMakeCall(const MakeCallRequest* pRequest) {
  // The size must equal one of these two, unlike the call log entry's, which only has to be large
  // enough.
  if (!pRequest || (pRequest->cbSize != MAKECALLREQUEST_DEVICE_SIZE && pRequest->cbSize != sizeof(MakeCallRequest)))
    return E_INVALIDARG;
  const std::u16string number = destination(pRequest->pszDestAddress);
  if (number.empty()) return E_INVALIDARG;
  // Checked before the prompt, so that the user is not asked about a call that cannot be made.
  if (platform::telephony::callState() != platform::telephony::CallState::idle) return E_FAIL;
  if (pRequest->dwFlags & PMCF_PROMPTBEFORECALLING) {
    switch (askFirst(number)) {
      case Prompt::dial:
        break;
      case Prompt::declined:
        return S_OK;
      case Prompt::failed:
        return E_FAIL;
    }
  }
  // A call may have come in while the prompt was up.
  if (!platform::telephony::dial(number).empty()) return E_FAIL;
  // Only a call that was really dialled is listed; a declined or failed one has returned by now.
  phoneState().dialled.push_back(number);
  return S_OK;
}
