#pragma once
// The portrait and landscape template pairs of the program's dialogs, and the size rule every
// dialog follows.

#include "device/types.h"
#include "resources/ResourceIds.h"

struct LayoutTemplatePair {
  WORD portrait;   // also the template the dialog is created from
  WORD landscape;
};

// The pair whose portrait template is portraitId, or null.
const LayoutTemplatePair* findLayoutTemplatePair(WORD portraitId);

// True when the screen is taller than wide; a square screen counts as landscape.
bool screenIsPortrait();

// A dialog's WM_SIZE: lays dialog out from the portrait or the landscape template of the pair
// of portraitId, as the screen stands now. applyDialogLayout's result; 0 for an unknown pair.
int layoutForScreen(HINSTANCE instance, HWND dialog, WORD portraitId);
