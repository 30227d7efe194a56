/*
 * Lays out the call history dialog, a list of calls above a read-only details field, and adds its
 * two templates to the resource table.
 */
#include "resources/CallHistoryResources.h"

#include "device/winuser.h"
#include "resources/DialogTable.h"
#include "resources/ProgramTexts.h"
#include "resources/ResourceIds.h"

namespace {

using platform::ControlClass;
using namespace CallHistoryControl;

// The first layout puts the buttons under the details field, which ends at 103 + 42 = 145, just
// above their 148. The second is too low for that and sets them at 60, between the list and the
// details. LBS_NOTIFY makes the list tell the dialog of selections and double-clicks.
constexpr DialogControlRow callHistoryControls[] = {
    {historyList, ControlClass::listBox, LBS_NOTIFY | WS_BORDER | WS_VSCROLL | WS_HSCROLL, 0, nullptr,
     {7, 17, 145, 67}, {10, 10, 194, 43}},
    {callButton, ControlClass::button, BS_DEFPUSHBUTTON, 0, ProgramText::callButton, {19, 148, 43, 14},
     {100, 60, 43, 14}},
    {cancelButton, ControlClass::button, BS_PUSHBUTTON, 0, ProgramText::cancelButton, {100, 148, 43, 14}, {162, 60, 43, 14}},
    {infoEdit, ControlClass::edit, ES_MULTILINE | ES_READONLY | WS_BORDER | WS_VSCROLL, 0, nullptr,
     {8, 103, 145, 42}, {10, 79, 194, 32}},
    {infoLabel, ControlClass::staticText, SS_LEFT, 0, ProgramText::subscriberInformation, {8, 92, 68, 10},
     {9, 66, 68, 8}},
    {historyGroup, ControlClass::button, BS_GROUPBOX, 0, u"Lịch sử cuộc gọi", {4, 7, 152, 83}, {6, 0, 203, 57}},
};

// Both sizes must enclose their column of rectangles: the lowest control ends at 162 of 169 in the
// first and 111 of 118 in the second.
const DialogTable callHistoryDialog{
    LayoutTemplate::callHistory,
    LayoutTemplate::callHistoryLandscape,
    DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU,
    ProgramText::productName,
    {0, 0, 166, 169},
    {0, 0, 221, 118},
    {8, u"MS Shell Dlg"},
    {8, u"Tahoma"},
    callHistoryControls,
};

}  // namespace

void addCallHistoryResources(platform::ResourceTable& table) { addDialogTemplates(table, callHistoryDialog); }
