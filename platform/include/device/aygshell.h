#pragma once
// The Pocket PC shell's window services: full-screen dialog initialisation, the menu bar and
// the tray (notification) icons, with the device's names and numeric values.

#include "device/types.h"

// ---- SHInitDialog ----------------------------------------------------------------------
inline constexpr DWORD SHIDIM_FLAGS = 0x0001;

inline constexpr DWORD SHIDIF_DONEBUTTON = 0x0001;
inline constexpr DWORD SHIDIF_SIZEDLG = 0x0002;
inline constexpr DWORD SHIDIF_SIZEDLGFULLSCREEN = 0x0004;
inline constexpr DWORD SHIDIF_SIPDOWN = 0x0008;
inline constexpr DWORD SHIDIF_FULLSCREENNOMENUBAR = 0x0010;
inline constexpr DWORD SHIDIF_EMPTYMENU = 0x0020;
inline constexpr DWORD SHIDIF_WANTSCROLLBAR = 0x0040;

struct SHINITDLGINFO {
  DWORD dwMask;
  HWND hDlg;
  DWORD dwFlags;
};
using PSHINITDLGINFO = SHINITDLGINFO*;

// The done button is an OK in the title bar that sends WM_COMMAND IDOK to the dialog; the
// sizing flags size it to the screen below the navigation bar and send WM_SIZE.
BOOL SHInitDialog(PSHINITDLGINFO pshidi);

// ---- Menu bar --------------------------------------------------------------------------
inline constexpr DWORD SHCMBF_EMPTYBAR = 0x0001;
inline constexpr DWORD SHCMBF_HIDDEN = 0x0002;
inline constexpr DWORD SHCMBF_HIDESIPBUTTON = 0x0004;
inline constexpr DWORD SHCMBF_COLORBK = 0x0008;
inline constexpr DWORD SHCMBF_HMENU = 0x0010;

// Button state and style bits of a menu-bar resource.
inline constexpr BYTE TBSTATE_CHECKED = 0x01;
inline constexpr BYTE TBSTATE_ENABLED = 0x04;
inline constexpr BYTE TBSTATE_HIDDEN = 0x08;
inline constexpr BYTE TBSTYLE_BUTTON = 0x00;
inline constexpr BYTE TBSTYLE_DROPDOWN = 0x08;
inline constexpr BYTE TBSTYLE_AUTOSIZE = 0x10;

struct SHMENUBARINFO {
  DWORD cbSize;
  HWND hwndParent;
  DWORD dwFlags;
  UINT nToolBarId;
  HINSTANCE hInstRes;
  int nBmpId;
  int cBmpImages;
  HWND hwndMB;  // out
  COLORREF clrBk;
};
using PSHMENUBARINFO = SHMENUBARINFO*;

// The structure's size on the device (32-bit handles); cbSize may also be the host's size.
inline constexpr DWORD SHMENUBARINFO_DEVICE_SIZE = 36;

// Creates the menu bar of hwndParent from menu-bar resource nToolBarId of hInstRes (or an
// empty bar); a chosen button or menu item sends its WM_COMMAND to hwndParent. The bar is
// a window: DestroyWindow ends it, and it ends with its parent.
BOOL SHCreateMenuBar(PSHMENUBARINFO pmbi);

// ---- Tray icons ------------------------------------------------------------------------
inline constexpr DWORD NIM_ADD = 0;
inline constexpr DWORD NIM_MODIFY = 1;
inline constexpr DWORD NIM_DELETE = 2;

inline constexpr UINT NIF_MESSAGE = 0x0001;
inline constexpr UINT NIF_ICON = 0x0002;
inline constexpr UINT NIF_TIP = 0x0004;

inline constexpr int NOTIFYICON_TIP_UNITS = 64;

struct NOTIFYICONDATA {
  DWORD cbSize;
  HWND hWnd;
  UINT uID;
  UINT uFlags;
  UINT uCallbackMessage;
  HICON hIcon;
  WCHAR szTip[NOTIFYICON_TIP_UNITS];
};
using PNOTIFYICONDATA = NOTIFYICONDATA*;

inline constexpr DWORD NOTIFYICONDATA_DEVICE_SIZE = 152;

// An icon is named by its window and id. A tap on it sends the callback message to the
// window with wParam the icon's id and lParam WM_LBUTTONDOWN.
BOOL Shell_NotifyIcon(DWORD dwMessage, PNOTIFYICONDATA lpData);

#include "device/shortcuts.h"
