#include "app/LayoutTemplates.h"

#include <iterator>

#include "app/DialogLayout.h"
#include "device/winuser.h"

namespace {

constexpr LayoutTemplatePair layoutTemplatePairs[] = {
    {129, 132},  // main window
    {130, 131},  // incoming-call popup
    {105, 106},  // About
    {136, 137},  // options
    {142, 141},  // folder picker
    {146, 143},  // call history
    {144, 145},  // extended search
    {140, 147},  // search results
    {148, 149},  // area-code directory
    {150, 151},  // private subscriber editor
};

}  // namespace

const LayoutTemplatePair* findLayoutTemplatePair(WORD portraitId) {
  for (const LayoutTemplatePair& pair : layoutTemplatePairs)
    if (pair.portrait == portraitId) return &pair;
  return nullptr;
}

bool screenIsPortrait() { return GetSystemMetrics(SM_CYSCREEN) > GetSystemMetrics(SM_CXSCREEN); }

int layoutForScreen(HINSTANCE instance, HWND dialog, WORD portraitId) {
  const LayoutTemplatePair* pair = findLayoutTemplatePair(portraitId);
  if (!pair) return 0;
  return applyDialogLayout(instance, dialog, screenIsPortrait() ? pair->portrait : pair->landscape);
}
