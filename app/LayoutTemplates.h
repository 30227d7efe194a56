#pragma once
// The portrait and landscape template pairs of the program's dialogs, and the size rule every
// dialog follows.

#include "device/types.h"

// Dialog template ids: each dialog is created from its portrait template.
namespace LayoutTemplate {
inline constexpr WORD mainWindow = 129;
inline constexpr WORD mainWindowLandscape = 132;
inline constexpr WORD callPopup = 130;
inline constexpr WORD callPopupLandscape = 131;
inline constexpr WORD about = 105;
inline constexpr WORD aboutLandscape = 106;
inline constexpr WORD options = 136;
inline constexpr WORD optionsLandscape = 137;
inline constexpr WORD folderPicker = 142;
inline constexpr WORD folderPickerLandscape = 141;
inline constexpr WORD callHistory = 146;
inline constexpr WORD callHistoryLandscape = 143;
inline constexpr WORD extendedSearch = 144;
inline constexpr WORD extendedSearchLandscape = 145;
inline constexpr WORD searchResults = 140;
inline constexpr WORD searchResultsLandscape = 147;
inline constexpr WORD areaCodes = 148;
inline constexpr WORD areaCodesLandscape = 149;
inline constexpr WORD privateEditor = 150;
inline constexpr WORD privateEditorLandscape = 151;
}  // namespace LayoutTemplate

struct LayoutTemplatePair {
  WORD portrait;   // also the template the dialog is created from
  WORD landscape;
};

// The pair whose portrait template is portraitId, or null.
const LayoutTemplatePair* findLayoutTemplatePair(WORD portraitId);

// True when the screen is taller than wide; a square screen counts as landscape.
bool screenIsPortrait();

// A dialog's WM_SIZE: lays dialog out from the portrait or the landscape template of the pair
// of portraitId, as the screen stands now. applyDialogLayout's result; 0 for an unknown pair.
int layoutForScreen(HINSTANCE instance, HWND dialog, WORD portraitId);
