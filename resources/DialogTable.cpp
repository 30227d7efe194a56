/*
 * Turns one declarative dialog table into template bytes, once per orientation, and files both
 * results in the resource table.
 */
#include "resources/DialogTable.h"

#include "device/winuser.h"
#include "platform/Resources.h"

std::vector<BYTE> buildDialogTemplate(const DialogTable& dialog, bool landscape) {
  const DialogRect& size = landscape ? dialog.landscapeSize : dialog.portraitSize;
  const DialogFont& font = landscape ? dialog.landscapeFont : dialog.portraitFont;
  platform::DialogTemplateBuilder b;
  b.style(dialog.style).exStyle(dialog.exStyle).rect(size.x, size.y, size.cx, size.cy).font(font.pointSize, font.typeface);
  if (dialog.caption) b.title(dialog.caption);
  for (const DialogControlRow& row : dialog.controls) {
    // The row is left out of the landscape bytes altogether, so a lookup of its id in that
    // orientation finds no control.
    if (landscape && row.portraitOnly) continue;
    const DialogRect& r = landscape ? row.landscape : row.portrait;
    const char16_t* text = landscape && row.landscapeText ? row.landscapeText : row.text;
    platform::TemplateName title;
    // An image id wins over text; with neither, the title stays default-constructed.
    if (row.imageId)
      title = platform::TemplateName::number(row.imageId);
    else if (text)
      title = platform::TemplateName::named(text);
    // Child and visible bits are added here, so rows need not carry them.
    const DWORD style = WS_CHILD | WS_VISIBLE | row.style | (landscape ? 0 : row.portraitOnlyStyle);
    b.control(row.controlClass, row.id, style, r.x, r.y, r.cx, r.cy, title, row.exStyle);
  }
  return b.build();
}

void addDialogTemplates(platform::ResourceTable& table, const DialogTable& dialog) {
  // Plain assignment: an entry already stored under the same id is replaced.
  table.dialogs[dialog.portraitId] = buildDialogTemplate(dialog, false);
  table.dialogs[dialog.landscapeId] = buildDialogTemplate(dialog, true);
}
