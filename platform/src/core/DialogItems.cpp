/*
 * Lets a program work with a dialog's controls by identifier instead of by handle. GetDlgItem does
 * the search, and the functions that take an identifier go through it before using the ordinary
 * text and message functions. The integer functions add a conversion to or from decimal text.
 */
#include "device/winuser.h"

#include <limits>
#include <string>

#include "core/Window.h"
#include "core/WindowManager.h"

using namespace platform::core;

HWND GetDlgItem(HWND hDlg, int nIDDlgItem) {
  auto d = findWindow(hDlg);
  if (!d) return nullptr;
  // Only the low 16 bits are compared, so -1 and 65535 name the same control. When identifiers
  // repeat, the first child wins.
  const int wanted = static_cast<WORD>(nIDDlgItem);
  for (HWND h : d->children) {
    auto c = findWindow(h);
    if (c && static_cast<WORD>(c->id) == wanted) return h;
  }
  return nullptr;
}

int GetDlgCtrlID(HWND hWnd) {
  auto w = findWindow(hWnd);
  return w && !w->isTopLevel() ? w->id : 0;
}

BOOL SetDlgItemText(HWND hDlg, int nIDDlgItem, LPCWSTR lpString) {
  HWND item = GetDlgItem(hDlg, nIDDlgItem);
  return item ? SetWindowText(item, lpString) : FALSE;
}

UINT GetDlgItemText(HWND hDlg, int nIDDlgItem, LPWSTR lpString, int nMaxCount) {
  HWND item = GetDlgItem(hDlg, nIDDlgItem);
  if (!item) {
    // Keeps the caller from reading what its buffer held before.
    copyBounded(u"", lpString, nMaxCount);
    return 0;
  }
  return static_cast<UINT>(GetWindowText(item, lpString, nMaxCount));
}

BOOL SetDlgItemInt(HWND hDlg, int nIDDlgItem, UINT uValue, BOOL bSigned) {
  // 0xFFFFFFFF becomes "-1" when signed and "4294967295" when not.
  const std::string digits =
      bSigned ? std::to_string(static_cast<std::int32_t>(uValue)) : std::to_string(uValue);
  std::u16string text(digits.begin(), digits.end());
  return SetDlgItemText(hDlg, nIDDlgItem, text.c_str());
}

UINT GetDlgItemInt(HWND hDlg, int nIDDlgItem, BOOL* lpTranslated, BOOL bSigned) {
  // Failure is assumed from the start, so the early returns need not report it; a real 0 differs
  // from a failure only by this flag.
  if (lpTranslated) *lpTranslated = FALSE;
  HWND item = GetDlgItem(hDlg, nIDDlgItem);
  if (!item) return 0;
  const int length = GetWindowTextLength(item);
  // The extra unit is for the terminator; the resize then trims the string to the length actually
  // copied.
  std::u16string text(static_cast<std::size_t>(length) + 1, u'\0');
  text.resize(static_cast<std::size_t>(GetWindowText(item, text.data(), length + 1)));
  std::size_t i = 0;
  while (i < text.size() && text[i] == u' ') ++i;
  bool negative = false;
  if (bSigned && i < text.size() && text[i] == u'-') {
    negative = true;
    ++i;
  }
  const std::size_t firstDigit = i;
  std::uint64_t value = 0;
  // The negative limit is one larger because -2147483648 fits while 2147483648 does not. Checking
  // after each digit also keeps the 64-bit value from overflowing on long input.
  const std::uint64_t limit = bSigned ? (negative ? 0x80000000ull : 0x7FFFFFFFull) : 0xFFFFFFFFull;
  for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
    value = value * 10 + static_cast<unsigned>(text[i] - u'0');
    if (value > limit) return 0;
  }
  if (i == firstDigit) return 0;  // a sign or blanks without a digit
  while (i < text.size() && text[i] == u' ') ++i;
  // Blanks may follow the number, other text may not: "12 " gives 12 and "12a" fails.
  if (i != text.size()) return 0;
  if (lpTranslated) *lpTranslated = TRUE;
  return negative ? static_cast<UINT>(-static_cast<std::int64_t>(value)) : static_cast<UINT>(value);
}

BOOL CheckDlgButton(HWND hDlg, int nIDButton, UINT uCheck) {
  HWND item = GetDlgItem(hDlg, nIDButton);
  if (!item) return FALSE;
  SendMessage(item, BM_SETCHECK, uCheck, 0);
  return TRUE;
}

UINT IsDlgButtonChecked(HWND hDlg, int nIDButton) {
  HWND item = GetDlgItem(hDlg, nIDButton);
  return item ? static_cast<UINT>(SendMessage(item, BM_GETCHECK, 0, 0)) : 0;
}

LRESULT SendDlgItemMessage(HWND hDlg, int nIDDlgItem, UINT msg, WPARAM wParam, LPARAM lParam) {
  HWND item = GetDlgItem(hDlg, nIDDlgItem);
  return item ? SendMessage(item, msg, wParam, lParam) : 0;
}
