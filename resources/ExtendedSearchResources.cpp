/*
 * Describes the extended search dialog as constant data: shared edit and check box styles, one row
 * per control, and a table that joins the rows with sizes, fonts and caption. Nothing is built
 * until addExtendedSearchResources passes that table to addDialogTemplates, which serialises it
 * once for portrait and once for landscape.
 */
#include "resources/ExtendedSearchResources.h"

#include "platform/Resources.h"
#include "resources/DialogTable.h"
#include "resources/ProgramTexts.h"
#include "resources/ResourceIds.h"

namespace {

using platform::ControlClass;
using namespace ExtendedSearchControl;

constexpr DWORD textEdit = ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP;
// ES_NUMBER filters typed characters only and sets no range, so the limit below 100 named in a
// label is not enforced by the control. Without ES_AUTOHSCROLL, typing stops when the box is full.
constexpr DWORD digitsEdit = ES_NUMBER | WS_BORDER | WS_TABSTOP;
constexpr DWORD checkBox = BS_AUTOCHECKBOX | WS_TABSTOP;

// Row order becomes control order in the template and so the Tab order, starting at the province
// list. A combo box's height includes its dropped list: 95 units from y 16 reach y 111. A row with
// its own landscape text must spell out the 0 for imageId before it, because the fields are filled
// by position.
constexpr DialogControlRow searchControls[] = {
    {provinceCombo, ControlClass::comboBox, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 0, nullptr, {75, 16, 73, 95}, {71, 16, 124, 62}},
    {byNameCheck, ControlClass::button, checkBox, 0, ProgramText::subscriberName, {16, 48, 57, 14}, {70, 30, 55, 13}},
    {byAddressCheck, ControlClass::button, checkBox, 0, ProgramText::subscriberAddress, {77, 48, 72, 14}, {129, 30, 65, 13}},
    {keywordEdit, ControlClass::edit, textEdit, 0, nullptr, {14, 78, 134, 12}, {70, 45, 125, 12}},
    {pageSizeEdit, ControlClass::edit, digitsEdit, 0, nullptr, {117, 93, 21, 13}, {152, 60, 43, 12}},
    {timeBudgetEdit, ControlClass::edit, digitsEdit, 0, nullptr, {117, 107, 21, 13}, {152, 73, 21, 13}},
    {searchButton, ControlClass::button, BS_DEFPUSHBUTTON | WS_TABSTOP, 0, u"Tìm kiếm", {14, 131, 50, 14}, {47, 94, 43, 13}},
    {cancelButton, ControlClass::button, BS_PUSHBUTTON | WS_TABSTOP, 0, ProgramText::cancelButton, {95, 131, 49, 14}, {120, 94, 42, 13}},
    {1025, ControlClass::staticText, SS_LEFT, 0, ProgramText::provinceCity, {16, 18, 54, 9}, {17, 18, 46, 9}},
    {1026, ControlClass::staticText, SS_LEFT, 0, u"Tìm kiếm theo tiêu chí", {16, 34, 74, 9}, {17, 32, 49, 9}, 0, u"Tìm kiếm theo"},
    {1027, ControlClass::staticText, SS_LEFT, 0, u"Chuỗi tìm kiếm", {17, 66, 95, 10}, {18, 47, 49, 9}},
    {1028, ControlClass::staticText, SS_LEFT, 0, u"Kết quả tối đa /page ( <100 )", {17, 95, 99, 12}, {17, 62, 123, 11}},
    {1029, ControlClass::staticText, SS_LEFT, 0, u"Hiển thị kết quả tìm kiếm sau", {16, 109, 98, 12}, {16, 74, 102, 12}},
    {0xFFFF, ControlClass::staticText, SS_LEFT, 0, u"(s)", {141, 109, 11, 11}, {179, 75, 13, 11}},
    {1024, ControlClass::button, BS_GROUPBOX, 0, u"Tìm kiếm thuê bao theo tên, địa chỉ", {5, 7, 152, 120}, {8, 3, 194, 87}, 0,
     u"Tìm kiếm thuê bao theo tên địa chỉ"},
};

constexpr DialogTable searchDialog{
    LayoutTemplate::extendedSearch, LayoutTemplate::extendedSearchLandscape, secondaryDialogStyle, ProgramText::productName,
    {0, 0, 166, 154}, {0, 0, 210, 113}, {8, u"MS Shell Dlg"}, {8, u"Tahoma"}, searchControls,
};

}  // namespace

void addExtendedSearchResources(platform::ResourceTable& table) { addDialogTemplates(table, searchDialog); }
