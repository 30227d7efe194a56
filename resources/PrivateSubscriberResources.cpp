/*
 * Describes the private subscriber editor, with its input fields, a count and three buttons, as
 * constant data and registers it in both orientations. One row list serves both templates, so a
 * control added here appears in portrait and landscape unless its row says otherwise.
 */
#include "resources/PrivateSubscriberResources.h"

#include "platform/Resources.h"
#include "resources/DialogTable.h"
#include "resources/ProgramTexts.h"
#include "resources/ResourceIds.h"

namespace {

using platform::ControlClass;
using namespace PrivateSubscriberControl;

// ES_AUTOHSCROLL lets text run past the visible width. The number field does not use this style,
// so typing there is limited to what fits.
constexpr DWORD textEdit = ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP;

// Portrait puts the number, name and address labels above their fields; landscape puts them to the
// left, with the fields lined up at x 78. Moving a field therefore means moving its label in the
// same orientation. Input rows come first, which makes Tab run from province to count and then
// through the buttons.
constexpr DialogControlRow privateControls[] = {
    {provinceCombo, ControlClass::comboBox, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 0, nullptr, {78, 16, 73, 95}, {78, 16, 113, 95}},
    {numberEdit, ControlClass::edit, ES_NUMBER | WS_BORDER | WS_TABSTOP, 0, nullptr, {16, 44, 134, 12}, {78, 31, 113, 12}},
    {nameEdit, ControlClass::edit, textEdit, 0, nullptr, {16, 69, 134, 12}, {78, 45, 113, 12}},
    {addressEdit, ControlClass::edit, textEdit, 0, nullptr, {16, 93, 134, 12}, {78, 59, 113, 12}},
    {countEdit, ControlClass::edit, textEdit, 0, nullptr, {116, 113, 33, 12}, {158, 81, 33, 12}},
    {addButton, ControlClass::button, BS_DEFPUSHBUTTON | WS_TABSTOP, 0, u"Thêm", {14, 131, 43, 14}, {29, 97, 42, 13}},
    {deleteButton, ControlClass::button, BS_PUSHBUTTON | WS_TABSTOP, 0, u"Xóa", {61, 131, 43, 14}, {84, 97, 42, 13}},
    {cancelButton, ControlClass::button, BS_PUSHBUTTON | WS_TABSTOP, 0, ProgramText::cancelButton, {108, 131, 43, 14}, {139, 97, 42, 13}},
    {1025, ControlClass::staticText, SS_LEFT, 0, ProgramText::provinceCity, {16, 18, 54, 9}, {16, 18, 54, 9}},
    {1026, ControlClass::staticText, SS_LEFT, 0, u"Số máy", {16, 34, 74, 9}, {17, 31, 50, 9}},
    {1028, ControlClass::staticText, SS_LEFT, 0, ProgramText::subscriberName, {16, 59, 95, 10}, {17, 46, 50, 10}},
    {1027, ControlClass::staticText, SS_LEFT, 0, ProgramText::subscriberAddress, {16, 83, 95, 10}, {16, 61, 57, 10}},
    {0xFFFF, ControlClass::staticText, SS_LEFT, 0, u"Số thuê bao riêng hiện tại", {17, 115, 83, 10}, {16, 83, 99, 10}},
    {1024, ControlClass::button, BS_GROUPBOX, 0, ProgramText::subscriberInformation, {5, 7, 152, 104}, {8, 3, 194, 76}},
};

// The client area must hold the lowest controls: the buttons end at y 145 of 159 in portrait and
// at 110 of 124 in landscape.
constexpr DialogTable privateDialog{
    LayoutTemplate::privateEditor, LayoutTemplate::privateEditorLandscape, secondaryDialogStyle, ProgramText::productName,
    {0, 0, 166, 159}, {0, 0, 210, 124}, {8, u"MS Shell Dlg"}, {8, u"Tahoma"}, privateControls,
};

}  // namespace

void addPrivateSubscriberResources(platform::ResourceTable& table) { addDialogTemplates(table, privateDialog); }
