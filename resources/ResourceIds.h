#pragma once
// The numbers of the program's resources: dialog templates (each dialog exists as a portrait
// and a landscape template and is created from the portrait one), menu bar, strings, icon and
// bitmap.

#include "device/types.h"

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

namespace ResourceId {
inline constexpr WORD menuBar = 102;   // the menu-bar resource and its menu
inline constexpr WORD aboutText = 103;  // string of the menu bar's "About" button
inline constexpr WORD mainText = 104;   // string of the menu bar's "Main" button
inline constexpr WORD programIcon = 145;
inline constexpr WORD aboutBitmap = 149;
}  // namespace ResourceId

// The controls of the main window (templates 129 and 132).
namespace MainWindowControl {
inline constexpr WORD numberLabel = 1024;
inline constexpr WORD numberEdit = 1012;
inline constexpr WORD searchButton = 1013;
inline constexpr WORD hideButton = 1;
inline constexpr WORD infoLabel = 1025;
inline constexpr WORD infoEdit = 1014;
inline constexpr WORD callButton = 1016;
inline constexpr WORD historyButton = 1055;
inline constexpr WORD exitButton = 2;
}  // namespace MainWindowControl

// The commands of the main window's menu bar and its pop-up.
namespace MenuCommand {
inline constexpr WORD main = 104;
inline constexpr WORD about = 103;
inline constexpr WORD areaCodes = 32780;
inline constexpr WORD privateSubscribers = 32782;
inline constexpr WORD extendedSearch = 32778;
inline constexpr WORD options = 32775;
}  // namespace MenuCommand
