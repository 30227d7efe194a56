#pragma once
// The main window's side of a call: whether one is up, whether the popup key's last press
// opened the popup, and what the popup shows.

#include "device/types.h"

struct ReportedNumber;
struct SubscriberRecord;

struct CallUiState {
  DWORD callIdle = 1;           // 1 while no call is up; the main window sets it at start
  DWORD popupShown = 0;         // 1 while the popup is up
  DWORD restoreSuppressed = 0;  // set by an outgoing call: closing the popup leaves the phone's window hidden
  LPCWSTR popupNumber = nullptr;               // the monitor's captured number
  INT popupAreaIndex = -1;                     // its area-code row, negative when it did not parse
  const SubscriberRecord* popupRecord = nullptr;  // valid while the popup runs
  const ReportedNumber* popupReported = nullptr;  // popupNumber as read; valid while the popup runs
  HWND popupWindow = nullptr;                  // the popup, recorded when it opens; kept after it closes
};

extern CallUiState callUiState;
