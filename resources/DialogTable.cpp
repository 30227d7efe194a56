#include "resources/DialogTable.h"

#include "device/winuser.h"
#include "platform/Resources.h"

std::vector<BYTE> buildDialogTemplate(const DialogTableSpec& spec, bool landscape) {
  const DialogRect& size = landscape ? spec.landscapeSize : spec.portraitSize;
  const DialogFont& font = landscape ? spec.landscapeFont : spec.portraitFont;
  platform::DialogTemplateBuilder b;
  b.style(spec.style).rect(size.x, size.y, size.cx, size.cy).font(font.pointSize, font.typeface);
  if (spec.caption) b.title(spec.caption);
  for (const DialogControlRow& row : spec.controls) {
    const DialogRect& r = landscape ? row.landscape : row.portrait;
    platform::TemplateName title;
    if (row.imageId)
      title = platform::TemplateName::number(row.imageId);
    else if (row.text)
      title = platform::TemplateName::named(row.text);
    b.control(row.controlClass, row.id, WS_CHILD | WS_VISIBLE | row.style, r.x, r.y, r.cx, r.cy, title, row.exStyle);
  }
  return b.build();
}

void addDialogTemplates(platform::ResourceTable& table, const DialogTableSpec& spec) {
  table.dialogs[spec.portraitId] = buildDialogTemplate(spec, false);
  table.dialogs[spec.landscapeId] = buildDialogTemplate(spec, true);
}
