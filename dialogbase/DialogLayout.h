#pragma once
// Moves a live dialog's controls to the places its portrait or landscape template gives.

#include "dialogbase/DialogTemplateReader.h"
#include "device/types.h"

// Places every item of template templateId (a dialog resource of instance) on the live
// control with its id, in one batch of deferred moves, then refreshes the item's content.
// 1 when every item was placed, else 0; a template that cannot be read moves nothing.
int applyDialogLayout(HINSTANCE instance, HWND dialog, WORD templateId);

// Gives the control of item its template content back: button and static texts, icon and
// bitmap images (the image shown before is freed), list and combo selections scrolled into
// view. Edits, scroll bars and classes given by name are left alone.
void refreshItemContent(HINSTANCE instance, HWND dialog, const DialogItem& item, const NameOrOrdinal& itemClass,
                        const NameOrOrdinal& itemTitle);
