/*
 * Nested scopes unwind in order, since each puts back the cursor it found.
 */
#include "settings/WaitCursor.h"

#include "device/winuser.h"

WaitCursor::WaitCursor() : previous_(GetCursor()) { SetCursor(LoadCursor(nullptr, IDC_WAIT)); }

WaitCursor::~WaitCursor() { SetCursor(previous_); }
