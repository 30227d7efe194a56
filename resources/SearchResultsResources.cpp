/*
 * Describes the search results dialog as constant tables and registers its portrait and landscape
 * templates. The control rows feed resultsDialog, which addSearchResultsResources hands to
 * addDialogTemplates, so a change of layout is made in the tables.
 */
#include "resources/SearchResultsResources.h"

#include "platform/Resources.h"
#include "resources/DialogTable.h"
#include "resources/ProgramTexts.h"
#include "resources/ResourceIds.h"

namespace {

using platform::ControlClass;
using namespace SearchResultsControl;

// LBS_SORT orders the lines by their text, so a line's index need not follow the order of adding.
// LBS_NOINTEGRALHEIGHT keeps the height given in the row instead of rounding it to whole lines.
constexpr DWORD listStyle =
    WS_BORDER | WS_VSCROLL | WS_HSCROLL | LBS_SORT | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_TABSTOP;
constexpr DWORD button = BS_PUSHBUTTON | WS_TABSTOP;

// The portrait rectangle comes first, then the landscape one, and both must stay inside the sizes
// in resultsDialog: the details box ends at 106 + 39 = 145 of 169 in portrait and at 77 + 34 = 111
// of 118 in landscape.
constexpr DialogControlRow resultsControls[] = {
    {resultList, ControlClass::listBox, listStyle, 0, nullptr, {9, 18, 145, 65}, {13, 11, 194, 44}},
    {callButton, ControlClass::button, BS_DEFPUSHBUTTON | WS_TABSTOP, 0, ProgramText::callButton, {13, 148, 43, 14}, {13, 60, 43, 14}},
    {findNextButton, ControlClass::button, button, 0, u"Tìm tiếp", {60, 148, 43, 14}, {59, 60, 43, 14}},
    {backButton, ControlClass::button, button, 0, u"Trở về", {107, 148, 43, 14}, {104, 60, 43, 14}},
    {detailsEdit, ControlClass::edit, ES_MULTILINE | ES_READONLY | WS_BORDER, 0, nullptr, {9, 106, 145, 39}, {11, 77, 198, 34}, 0,
     nullptr, WS_VSCROLL},
    {countEdit, ControlClass::edit, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 0, nullptr, {97, 92, 21, 12}, {152, 61, 22, 12}},
    {detailsCaption, ControlClass::staticText, SS_LEFT, 0, ProgramText::subscriberInformation, {9, 95, 64, 10}, {}, 0, nullptr, 0, true},
    {0xFFFF, ControlClass::staticText, SS_LEFT, 0, u"kết quả", {122, 94, 27, 8}, {177, 63, 26, 8}},
    {1025, ControlClass::button, BS_GROUPBOX, 0, u"Kết quả tìm kiếm", {5, 7, 152, 83}, {3, 0, 208, 59}},
};

constexpr DialogTable resultsDialog{
    LayoutTemplate::searchResults, LayoutTemplate::searchResultsLandscape, secondaryDialogStyle, ProgramText::productName,
    {0, 0, 166, 169}, {0, 0, 230, 118}, {8, u"MS Shell Dlg"}, {8, u"Tahoma"}, resultsControls,
};

}  // namespace

void addSearchResultsResources(platform::ResourceTable& table) { addDialogTemplates(table, resultsDialog); }
