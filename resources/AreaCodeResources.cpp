/*
 * Lays out the area-code directory as one table of controls with a rectangle for each of two
 * layouts, and adds both templates to the resource table. The user picks from a drop-down list,
 * and the other fields are read-only.
 */
#include "resources/AreaCodeResources.h"

#include "platform/Resources.h"
#include "resources/DialogTable.h"
#include "resources/ProgramTexts.h"
#include "resources/ResourceIds.h"

namespace {

using platform::ControlClass;
using namespace AreaCodeControl;

// Without WS_TABSTOP the Tab key passes these fields by, leaving the list and the close button as
// its stops.
constexpr DWORD readOnlyEdit = ES_READONLY | WS_BORDER;

// The second rectangles suit the wider, lower dialog: totalEdit moves up beside areaCodeEdit at y
// = 33, and its x of 166 would lie outside the first layout. The list's height of 95 includes its
// dropped-down part. Ids need to differ within this table.
constexpr DialogControlRow areaCodeControls[] = {
    {provinceCombo, ControlClass::comboBox, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 0, nullptr, {75, 24, 72, 95}, {74, 17, 125, 95}},
    {areaCodeEdit, ControlClass::edit, readOnlyEdit, 0, nullptr, {75, 39, 37, 13}, {74, 33, 25, 13}},
    {totalEdit, ControlClass::edit, readOnlyEdit, 0, nullptr, {75, 55, 72, 13}, {166, 33, 33, 13}},
    {stateEdit, ControlClass::edit, readOnlyEdit, 0, nullptr, {75, 70, 72, 13}, {73, 49, 126, 13}},
    {closeButton, ControlClass::button, BS_PUSHBUTTON | WS_TABSTOP, 0, u"Đóng", {56, 104, 49, 14}, {81, 77, 49, 14}},
    {1025, ControlClass::staticText, SS_LEFT, 0, ProgramText::provinceCity, {15, 26, 54, 9}, {17, 19, 53, 9}},
    {1026, ControlClass::staticText, SS_LEFT, 0, u"Mã vùng", {15, 41, 52, 12}, {17, 34, 52, 12}},
    {1027, ControlClass::staticText, SS_LEFT, 0, u"Thông tin", {15, 72, 52, 10}, {17, 51, 34, 10}},
    {1028, ControlClass::staticText, SS_LEFT, 0, u"Tổng số thuê bao", {15, 57, 58, 10}, {105, 35, 57, 10}},
    {1024, ControlClass::button, BS_GROUPBOX, 0, u"Danh bạ mã vùng", {4, 7, 152, 92}, {7, 0, 203, 71}},
};

// The sizes and fonts follow the order of the two template ids, so swapping one pair alone would
// mix the layouts.
constexpr DialogTable areaCodeDialog{
    LayoutTemplate::areaCodes, LayoutTemplate::areaCodesLandscape, secondaryDialogStyle, ProgramText::productName,
    {0, 0, 166, 154}, {0, 0, 222, 113}, {8, u"MS Shell Dlg"}, {8, u"Tahoma"}, areaCodeControls,
};

}  // namespace

void addAreaCodeResources(platform::ResourceTable& table) { addDialogTemplates(table, areaCodeDialog); }
