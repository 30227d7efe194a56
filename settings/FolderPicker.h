#pragma once
// The folder picker: the device's folders three levels deep, one chosen by OK.

#include "device/types.h"

inline constexpr int folderPickerCapacity = 50;
// The data path between the options dialog and the picker: filled before the picker opens,
// overwritten by the picker's OK only.
extern WCHAR folderPickerBuffer[folderPickerCapacity];

// Units of a folder line, terminator included.
inline constexpr int folderLineCapacity = 100;
// A folder is listed only when its line fits the data path whole (the options take at most
// folderPickerCapacity - 1 units of it); a longer one would be taken cut, as another folder. It is
// left out together with the folders below it.

// Adds to listBox the line of every folder below folder (which ends in a backslash), down to
// three levels below depth 0: the full path with a backslash before every name and one at the
// end. Hidden folders and everything below them are left out. The number of lines added.
int listFolders(LPCWSTR folder, HWND listBox, int depth);

INT_PTR CALLBACK folderPickerDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
