#pragma once
// The device's phone shell: the call log and the dialler, with the device's names and
// values, and the time conversions that showing a log entry's start time needs.

#include <cstddef>

#include "device/types.h"

using HRESULT = LONG;
inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT S_FALSE = 1;
inline constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005);
inline constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057);
inline constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000E);

// Kinds of call in a log entry.
inline constexpr DWORD CALLLOG_MISSED = 0;
inline constexpr DWORD CALLLOG_INCOMING = 1;
inline constexpr DWORD CALLLOG_OUTGOING = 2;

// One call of the log. The caller sets cbSize to sizeof(CallLogEntry) before the first
// read; the number and name point into the log's own storage and stay valid until the next
// read or the close.
struct CallLogEntry {
  DWORD cbSize;
  FILETIME ftStartTime;  // UTC
  FILETIME ftEndTime;    // UTC; the same as the start when the log knows no end
  DWORD kind;            // CALLLOG_ value as the log holds it
  DWORD dwFlags;
  DWORD dwReserved;
  LPCWSTR pszNumber;     // null when the log has no number
  LPCWSTR pszName;       // null when the phone knows no name
};
static_assert(offsetof(CallLogEntry, ftStartTime) == 4 && offsetof(CallLogEntry, kind) == 20);

// Flags of a call request.
inline constexpr DWORD PMCF_DEFAULT = 0x1;               // dial at once
inline constexpr DWORD PMCF_PROMPTBEFORECALLING = 0x2;   // ask the user first

struct MakeCallRequest {
  DWORD cbSize;  // MAKECALLREQUEST_DEVICE_SIZE, or the host's sizeof(MakeCallRequest)
  DWORD dwFlags;
  LPCWSTR pszDestAddress;  // the number to dial
  LPCWSTR pszAppName;      // may be null
  LPCWSTR pszCalledParty;  // may be null
  LPCWSTR pszComment;      // may be null
};

// The record's size on the device (32-bit pointers), which programs written for it set.
inline constexpr DWORD MAKECALLREQUEST_DEVICE_SIZE = 24;

// S_OK with a handle to the log as it is now; calls ending later do not join an open log.
HRESULT PhoneOpenCallLog(HANDLE* phLog);
// S_OK with the next entry, S_FALSE after the last, E_INVALIDARG for a bad handle or size.
HRESULT PhoneGetCallLogEntry(HANDLE hLog, CallLogEntry* pEntry);
HRESULT PhoneCloseCallLog(HANDLE hLog);
// S_OK when the phone accepted the request: it dialled, or it asked first and the user said
// no (the request was still handled). E_INVALIDARG for a malformed request or number, E_FAIL
// while a call is up.
HRESULT PhoneMakeCall(const MakeCallRequest* pRequest);

// Local time is the host's time zone. TRUE on success.
BOOL FileTimeToLocalFileTime(const FILETIME* lpFileTime, FILETIME* lpLocalFileTime);
BOOL FileTimeToSystemTime(const FILETIME* lpFileTime, SYSTEMTIME* lpSystemTime);
BOOL SystemTimeToFileTime(const SYSTEMTIME* lpSystemTime, FILETIME* lpFileTime);
