/*
 * Describes the options dialog as constant data and registers it in both orientations. The rows
 * pair each position in portrait with one in landscape, where the hot key and colour settings
 * share a line to save height. The styles common to several rows are named once, so a change to
 * one of them affects every row that uses it.
 */
#include "resources/OptionsResources.h"

#include "platform/Resources.h"
#include "resources/DialogTable.h"
#include "resources/ProgramTexts.h"
#include "resources/ResourceIds.h"

namespace {

using platform::ControlClass;
using namespace OptionsControl;

constexpr DWORD textEdit = ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP;
constexpr DWORD checkBox = BS_AUTOCHECKBOX | WS_TABSTOP;
// CBS_DROPDOWNLIST lets the user pick an entry but not type one.
constexpr DWORD dropDownList = CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP;

// The heights of the two combo boxes include their dropped lists. In portrait the hot key box
// spans y 55 to 128 on paper, across the colour and path rows, yet closed it covers only its own
// line. Labels and the frame have no WS_TABSTOP, so Tab skips them.
constexpr DialogControlRow optionsControls[] = {
    {1041, ControlClass::button, BS_GROUPBOX, 0, u"Tùy chọn", {5, 7, 152, 120}, {8, 7, 197, 84}},
    {hideCheck, ControlClass::button, checkBox, 0, u"Ẩn cửa sổ mặc định Caption", {10, 22, 101, 13}, {11, 16, 107, 12}},
    {captionEdit, ControlClass::edit, textEdit, 0, nullptr, {114, 23, 39, 12}, {120, 16, 81, 11}},
    {autorunCheck, ControlClass::button, checkBox, 0, u"Khởi động cùng hệ thống", {10, 37, 137, 11}, {11, 30, 118, 10}},
    {1024, ControlClass::staticText, SS_LEFT, 0, u"Phím nóng", {10, 57, 36, 12}, {11, 46, 40, 11}},
    {hotkeyCombo, ControlClass::comboBox, dropDownList, 0, nullptr, {49, 55, 104, 73}, {58, 44, 46, 57}},
    {1025, ControlClass::staticText, SS_LEFT, 0, u"Màu nền", {10, 77, 32, 11}, {120, 46, 31, 11}},
    {colourCombo, ControlClass::comboBox, dropDownList, 0, nullptr, {50, 75, 103, 59}, {154, 44, 47, 56}},
    {1026, ControlClass::staticText, SS_LEFT, 0, u"Đường dẫn dữ liệu", {10, 92, 79, 8}, {11, 61, 104, 10}},
    {pathEdit, ControlClass::edit, textEdit, 0, nullptr, {10, 104, 120, 12}, {11, 73, 173, 12}},
    {browseButton, ControlClass::button, BS_PUSHBUTTON | WS_TABSTOP, 0, u"...", {136, 104, 17, 12}, {187, 73, 15, 13}},
    {okButton, ControlClass::button, BS_DEFPUSHBUTTON | WS_TABSTOP, 0, ProgramText::okButton, {7, 132, 42, 14}, {24, 94, 43, 13}},
    {defaultsButton, ControlClass::button, BS_PUSHBUTTON | WS_TABSTOP, 0, u"Mặc định", {57, 132, 45, 14}, {86, 94, 43, 13}},
    {cancelButton, ControlClass::button, BS_PUSHBUTTON | WS_TABSTOP, 0, ProgramText::cancelButton, {110, 132, 43, 14}, {149, 94, 43, 13}},
};

// The landscape font is 9 points against 8 in portrait; as dialog units follow the font, the
// landscape rectangles come out larger for the same numbers.
constexpr DialogTable optionsDialog{
    LayoutTemplate::options, LayoutTemplate::optionsLandscape, secondaryDialogStyle, ProgramText::productName,
    {0, 0, 166, 162}, {0, 0, 215, 117}, {8, u"MS Shell Dlg"}, {9, u"Tahoma"}, optionsControls,
};

}  // namespace

void addOptionsResources(platform::ResourceTable& table) { addDialogTemplates(table, optionsDialog); }
