/*
 * Fixed-width integers, opaque handles and plain structures that the other device headers build
 * on, with helpers that pack and unpack words, colours and numeric resource names. DWORD and LONG
 * stay 32 bits wide, while WPARAM, LPARAM and LRESULT are as wide as a pointer, so an address fits
 * in a message parameter but not in a LONG where pointers are 64-bit.
 */
#pragma once
// The device's basic types, as the program's code names them. Text is UTF-16: a WCHAR is
// one UTF-16 code unit, and wide literals are written u"...".

#include <cstdint>

using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using UINT = std::uint32_t;
using INT = std::int32_t;
using LONG = std::int32_t;
using ULONG = std::uint32_t;
using BOOL = std::int32_t;
using WCHAR = char16_t;
using TCHAR = char16_t;
using LPWSTR = WCHAR*;
using LPCWSTR = const WCHAR*;
using LPTSTR = WCHAR*;
using LPCTSTR = const WCHAR*;
using LPVOID = void*;
using LPCVOID = const void*;
using LPDWORD = DWORD*;
using LPBYTE = BYTE*;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
using INT_PTR = std::intptr_t;
using UINT_PTR = std::uintptr_t;
using LONG_PTR = std::intptr_t;
using COLORREF = DWORD;
using ATOM = WORD;

// Handles are opaque pointers to distinct incomplete types, so that one kind of handle
// is never passed where another is expected.
#define KCB_DECLARE_HANDLE(name) \
  struct name##__;               \
  using name = name##__*

KCB_DECLARE_HANDLE(HWND);
KCB_DECLARE_HANDLE(HINSTANCE);
KCB_DECLARE_HANDLE(HBRUSH);
KCB_DECLARE_HANDLE(HICON);
KCB_DECLARE_HANDLE(HBITMAP);
KCB_DECLARE_HANDLE(HCURSOR);
KCB_DECLARE_HANDLE(HDC);
KCB_DECLARE_HANDLE(HMENU);
KCB_DECLARE_HANDLE(HRSRC);
KCB_DECLARE_HANDLE(HGLOBAL);
KCB_DECLARE_HANDLE(HKEY);
KCB_DECLARE_HANDLE(HDWP);
#undef KCB_DECLARE_HANDLE
using HGDIOBJ = void*;
using HANDLE = void*;
using HMODULE = HINSTANCE;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif
#define CALLBACK
#define WINAPI

inline constexpr WORD LOWORD(std::uintptr_t v) { return static_cast<WORD>(v & 0xFFFF); }
// Bits above 31 are masked off: 0x00030065 gives 3 here and 0x65 from LOWORD.
inline constexpr WORD HIWORD(std::uintptr_t v) { return static_cast<WORD>((v >> 16) & 0xFFFF); }
inline constexpr LONG MAKELONG(WORD lo, WORD hi) {
  // Widening before the shift keeps a high word of 0x8000 or more out of a signed int's sign bit.
  return static_cast<LONG>(static_cast<DWORD>(lo) | (static_cast<DWORD>(hi) << 16));
}
// Passing through DWORD prevents sign extension: MAKELONG(0, 0x8000) is negative, yet the result
// is 0x80000000 even when WPARAM has 64 bits.
inline constexpr WPARAM MAKEWPARAM(WORD lo, WORD hi) { return static_cast<DWORD>(MAKELONG(lo, hi)); }
inline constexpr LPARAM MAKELPARAM(WORD lo, WORD hi) { return static_cast<DWORD>(MAKELONG(lo, hi)); }
inline constexpr COLORREF RGB(BYTE r, BYTE g, BYTE b) {
  // Red sits in the lowest byte, so RGB(0x12, 0x34, 0x56) is 0x00563412.
  return static_cast<COLORREF>(r) | (static_cast<COLORREF>(g) << 8) | (static_cast<COLORREF>(b) << 16);
}
inline constexpr BYTE GetRValue(COLORREF c) { return static_cast<BYTE>(c & 0xFF); }
inline constexpr BYTE GetGValue(COLORREF c) { return static_cast<BYTE>((c >> 8) & 0xFF); }
inline constexpr BYTE GetBValue(COLORREF c) { return static_cast<BYTE>((c >> 16) & 0xFF); }

// A resource named by number.
inline LPCWSTR MAKEINTRESOURCE(WORD id) { return reinterpret_cast<LPCWSTR>(static_cast<std::uintptr_t>(id)); }
// A null pointer also passes this test, as id 0.
inline bool IS_INTRESOURCE(LPCWSTR p) { return (reinterpret_cast<std::uintptr_t>(p) >> 16) == 0; }

struct POINT {
  LONG x;
  LONG y;
};
struct RECT {
  LONG left;
  LONG top;
  LONG right;
  LONG bottom;
};
using LPRECT = RECT*;

struct FILETIME {
  DWORD dwLowDateTime;
  DWORD dwHighDateTime;
};
struct SYSTEMTIME {
  WORD wYear;
  WORD wMonth;
  WORD wDayOfWeek;
  WORD wDay;
  WORD wHour;
  WORD wMinute;
  WORD wSecond;
  WORD wMilliseconds;
};
