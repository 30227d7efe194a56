/*
 * Defines the folder picker's layout, a framed list above a field for the chosen folder and two
 * buttons, and registers it for both orientations.
 */
#include "resources/FolderPickerResources.h"

#include "platform/Resources.h"
#include "resources/DialogTable.h"
#include "resources/ProgramTexts.h"
#include "resources/ResourceIds.h"

namespace {

using platform::ControlClass;
using namespace FolderPickerControl;

// LBS_SORT orders strings as they are added, so an item's index need not match the order of
// insertion. LBS_NOINTEGRALHEIGHT keeps the exact height given below instead of shrinking it to
// whole lines.
constexpr DWORD listStyle =
    LBS_NOTIFY | LBS_SORT | LBS_NOINTEGRALHEIGHT | WS_BORDER | WS_VSCROLL | WS_HSCROLL | WS_TABSTOP;

// The chosen-folder field is read-only and has no WS_TABSTOP, so Tab moves from the list straight
// to the buttons.
constexpr DialogControlRow pickerControls[] = {
    {1025, ControlClass::button, BS_GROUPBOX, 0, u"Danh sách thư mục", {5, 7, 152, 97}, {10, 0, 195, 68}},
    {folderList, ControlClass::listBox, listStyle, WS_EX_CLIENTEDGE, nullptr, {8, 17, 145, 83}, {15, 10, 185, 51}},
    {1024, ControlClass::staticText, SS_LEFT, 0, u"Thư mục lựa chọn", {9, 105, 68, 9}, {12, 69, 68, 11}},
    {chosenEdit, ControlClass::edit, ES_READONLY | ES_AUTOHSCROLL | WS_BORDER, 0, nullptr, {9, 116, 145, 12}, {12, 81, 192, 12}},
    {okButton, ControlClass::button, BS_DEFPUSHBUTTON | WS_TABSTOP, 0, ProgramText::okButton, {20, 134, 43, 14}, {53, 96, 43, 14}},
    {cancelButton, ControlClass::button, BS_PUSHBUTTON | WS_TABSTOP, 0, ProgramText::cancelButton, {101, 134, 43, 14}, {118, 96, 43, 14}},
};

constexpr DialogTable pickerDialog{
    LayoutTemplate::folderPicker, LayoutTemplate::folderPickerLandscape, secondaryDialogStyle, ProgramText::productName,
    {0, 0, 166, 155}, {0, 0, 215, 117}, {8, u"MS Shell Dlg"}, {8, u"Tahoma"}, pickerControls,
};

}  // namespace

void addFolderPickerResources(platform::ResourceTable& table) { addDialogTemplates(table, pickerDialog); }
