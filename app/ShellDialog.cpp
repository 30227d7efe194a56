/*
 * Sets up secondary dialogs through the shell; the assertion stops the build if the header's
 * number and the shell's flags differ.
 */
#include "app/ShellDialog.h"

#include "device/aygshell.h"

static_assert(secondaryDialogShellFlags ==
              (SHIDIF_DONEBUTTON | SHIDIF_SIZEDLGFULLSCREEN | SHIDIF_SIPDOWN | SHIDIF_EMPTYMENU));

BOOL initSecondaryDialog(HWND dialog) {
  SHINITDLGINFO init{SHIDIM_FLAGS, dialog, secondaryDialogShellFlags};
  return SHInitDialog(&init);
}
