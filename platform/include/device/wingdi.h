#pragma once
// The device's drawing objects: solid brushes, stock objects and the device-context state
// that the colour messages set.

#include "device/types.h"

inline constexpr int TRANSPARENT = 1;
inline constexpr int OPAQUE = 2;

inline constexpr int WHITE_BRUSH = 0;
inline constexpr int LTGRAY_BRUSH = 1;
inline constexpr int GRAY_BRUSH = 2;
inline constexpr int DKGRAY_BRUSH = 3;
inline constexpr int BLACK_BRUSH = 4;
inline constexpr int NULL_BRUSH = 5;
inline constexpr int HOLLOW_BRUSH = NULL_BRUSH;

inline constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;

// Counted: every brush created is released by DeleteObject.
HBRUSH CreateSolidBrush(COLORREF color);
// Releases a brush or a bitmap; stock objects are never released.
BOOL DeleteObject(HGDIOBJ hObject);
HGDIOBJ GetStockObject(int fnObject);

// Each returns the previous value, or CLR_INVALID / 0 for a handle that is not a context.
COLORREF SetTextColor(HDC hdc, COLORREF color);
COLORREF GetTextColor(HDC hdc);
int SetBkMode(HDC hdc, int mode);
int GetBkMode(HDC hdc);
COLORREF SetBkColor(HDC hdc, COLORREF color);
COLORREF GetBkColor(HDC hdc);

HDC CreateCompatibleDC(HDC hdc);
BOOL DeleteDC(HDC hdc);
