#pragma once
// The standard in-memory dialog template (not the extended form): reading it with bounds
// checks and writing it declaratively.
//
// Layout: header (style, extended style, item count, x, y, cx, cy), menu, class and title as
// name-or-ordinal fields, then with DS_SETFONT the point size and the typeface; each item on
// the next 4-byte boundary: style, extended style, x, y, cx, cy, id, class and title as
// name-or-ordinal, then the creation-data count (bytes including the count word; 0 for none).

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "device/types.h"

namespace platform {

// A name-or-ordinal field: empty (0x0000), ordinal (0xFFFF, value) or a terminated text.
struct TemplateName {
  enum class Kind { empty, ordinal, text };
  Kind kind = Kind::empty;
  WORD ordinal = 0;
  std::u16string text;

  static TemplateName none() { return {}; }
  static TemplateName number(WORD value) { return {Kind::ordinal, value, {}}; }
  static TemplateName named(std::u16string value) { return {Kind::text, 0, std::move(value)}; }
  bool operator==(const TemplateName&) const = default;
};

// The predefined control classes by ordinal.
enum class ControlClass : WORD {
  button = 0x0080,
  edit = 0x0081,
  staticText = 0x0082,
  listBox = 0x0083,
  scrollBar = 0x0084,
  comboBox = 0x0085,
};

struct DialogTemplateItem {
  DWORD style = 0;
  DWORD exStyle = 0;
  short x = 0;
  short y = 0;
  short cx = 0;
  short cy = 0;
  WORD id = 0;
  TemplateName itemClass;
  TemplateName title;
  std::vector<BYTE> creationData;  // bytes after the count word
  bool operator==(const DialogTemplateItem&) const = default;
};

struct DialogTemplate {
  DWORD style = 0;
  DWORD exStyle = 0;
  short x = 0;
  short y = 0;
  short cx = 0;
  short cy = 0;
  TemplateName menu;
  TemplateName windowClass;
  TemplateName title;
  WORD pointSize = 0;  // with DS_SETFONT
  std::u16string typeface;
  std::vector<DialogTemplateItem> items;
  bool operator==(const DialogTemplate&) const = default;
};

// The whole template, or nullopt when the bytes end before it does (truncated header or
// item, unterminated text, more items declared than present).
std::optional<DialogTemplate> parseDialogTemplate(std::span<const BYTE> bytes);

// Writes templates in the standard form. The font block is written when a font is set
// (and DS_SETFONT is then added to the style).
class DialogTemplateBuilder {
 public:
  DialogTemplateBuilder& style(DWORD value);
  DialogTemplateBuilder& exStyle(DWORD value);
  DialogTemplateBuilder& rect(short x, short y, short cx, short cy);
  DialogTemplateBuilder& menu(TemplateName value);
  DialogTemplateBuilder& windowClass(TemplateName value);
  DialogTemplateBuilder& title(TemplateName value);
  DialogTemplateBuilder& title(std::u16string value);
  DialogTemplateBuilder& font(WORD pointSize, std::u16string typeface);
  DialogTemplateBuilder& item(DialogTemplateItem value);
  // An item of a predefined class.
  DialogTemplateBuilder& control(ControlClass cls, WORD id, DWORD style, short x, short y, short cx,
                                 short cy, TemplateName title = {}, DWORD exStyle = 0);

  const DialogTemplate& description() const { return template_; }
  std::vector<BYTE> build() const;

 private:
  DialogTemplate template_;
  bool hasFont_ = false;
};

// Writes any description in the standard form (font block when style has DS_SETFONT).
std::vector<BYTE> writeDialogTemplate(const DialogTemplate& description);

}  // namespace platform
