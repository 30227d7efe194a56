/*
 * Lays out a small bordered popup without a caption, in two orientations, and stores both
 * templates through addDialogTemplates.
 */
#include "resources/CallPopupResources.h"

#include "device/winuser.h"
#include "resources/DialogTable.h"
#include "resources/ResourceIds.h"

namespace {

using platform::ControlClass;
using namespace CallPopupControl;

constexpr DialogControlRow callPopupControls[] = {
    {closeButton, ControlClass::button, BS_PUSHBUTTON, 0, u"Đóng", {49, 131, 47, 14}, {72, 88, 47, 14}},
    {bodyEdit, ControlClass::edit, ES_MULTILINE | WS_BORDER, 0, nullptr, {8, 29, 122, 98}, {8, 28, 172, 57}},
    {titleEdit, ControlClass::edit, ES_LEFT | ES_READONLY, 0, nullptr, {10, 13, 122, 12}, {8, 12, 172, 12}},
};

constexpr const char16_t* popupTypeface = u"Tahoma";

// Rectangles are in dialog units, which scale with the font, so changing a point size (9 in
// portrait, 8 in landscape) also resizes the controls on screen.
const DialogTable callPopupDialog{
    LayoutTemplate::callPopup,
    LayoutTemplate::callPopupLandscape,
    WS_POPUP | WS_BORDER,
    nullptr,
    {0, 0, 147, 165},
    {0, 0, 190, 113},
    {9, popupTypeface},
    {8, popupTypeface},
    callPopupControls,
};

}  // namespace

void addCallPopupResources(platform::ResourceTable& table) { addDialogTemplates(table, callPopupDialog); }
