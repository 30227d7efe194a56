#include "resources/DialogTable.h"

#include "device/winuser.h"
#include "platform/Resources.h"

std::vector<BYTE> buildDialogTemplate(const DialogTableSpec& spec, bool landscape) {
  const DialogRect& size = landscape ? spec.landscapeSize : spec.portraitSize;
  const DialogFont& font = landscape ? spec.landscapeFont : spec.portraitFont;
  platform::DialogTemplateBuilder b;
  b.style(spec.style).exStyle(spec.exStyle).rect(size.x, size.y, size.cx, size.cy).font(font.pointSize, font.typeface);
  if (spec.caption) b.title(spec.caption);
  for (const DialogControlRow& row : spec.controls) {
    if (landscape && row.portraitOnly) continue;
    const DialogRect& r = landscape ? row.landscape : row.portrait;
    const char16_t* text = landscape && row.landscapeText ? row.landscapeText : row.text;
    platform::TemplateName title;
    if (row.imageId)
      title = platform::TemplateName::number(row.imageId);
    else if (text)
      title = platform::TemplateName::named(text);
    const DWORD style = WS_CHILD | WS_VISIBLE | row.style | (landscape ? 0 : row.portraitOnlyStyle);
    b.control(row.controlClass, row.id, style, r.x, r.y, r.cx, r.cy, title, row.exStyle);
  }
  return b.build();
}

void addDialogTemplates(platform::ResourceTable& table, const DialogTableSpec& spec) {
  table.dialogs[spec.portraitId] = buildDialogTemplate(spec, false);
  table.dialogs[spec.landscapeId] = buildDialogTemplate(spec, true);
}
