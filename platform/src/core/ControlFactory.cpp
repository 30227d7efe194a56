/*
 * Turns one item of a dialog template into a control object. The item's class is first reduced to
 * a name, the name picks the C++ type, and the item's styles, position and title are then copied
 * onto the object. The dialog must already have its handle and base units, since both are read
 * here.
 */
#include "core/ControlFactory.h"

#include <cctype>
#include <string>

#include "core/ButtonControl.h"
#include "core/ComboBoxControl.h"
#include "core/DialogWindow.h"
#include "core/EditControl.h"
#include "core/ListBoxControl.h"
#include "core/StaticControl.h"
#include "device/wingdi.h"
#include "platform/Utf.h"

namespace platform::core {
namespace {

struct ClassEntry {
  ControlClass ordinal;
  const char* name;
};

constexpr ClassEntry classes[] = {
    {ControlClass::button, "button"},     {ControlClass::edit, "edit"},
    {ControlClass::staticText, "static"}, {ControlClass::listBox, "listbox"},
    {ControlClass::scrollBar, "scrollbar"}, {ControlClass::comboBox, "combobox"},
};

std::string lowerAscii(std::string s) {
  // The cast matters because std::tolower is undefined for negative values, which bytes of
  // non-ASCII UTF-8 text are where char is signed.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// The class's lower-case name: a predefined one by ordinal or by name, else the name given.
std::string className(const TemplateName& cls) {
  if (cls.kind == TemplateName::Kind::ordinal) {
    for (const ClassEntry& e : classes) {
      if (static_cast<WORD>(e.ordinal) == cls.ordinal) return e.name;
    }
    // An ordinal that matches no entry becomes "#" and its number, for which makeKind creates a
    // generic window.
    return "#" + std::to_string(cls.ordinal);
  }
  const std::string name = toUtf8(cls.text);
  const std::string lower = lowerAscii(name);
  for (const ClassEntry& e : classes) {
    if (lower == e.name) return e.name;
  }
  // An unknown class keeps the spelling it was given, case included.
  return name;
}

// A scroll bar has a known name but no type of its own here, so it ends up as a generic window.
std::shared_ptr<Window> makeKind(const std::string& cls, DWORD style, const DialogWindow& dialog) {
  if (cls == "button") return std::make_shared<ButtonControl>();
  if (cls == "edit") return std::make_shared<EditControl>();
  if (cls == "static") return std::make_shared<StaticControl>();
  if (cls == "listbox") return std::make_shared<ListBoxControl>((style & LBS_SORT) != 0, dialog.units.y);
  if (cls == "combobox") return std::make_shared<ComboBoxControl>((style & CBS_SORT) != 0);
  return std::make_shared<Window>(WindowKind::generic);
}

void loadTemplateImage(StaticControl& s, const DialogTemplateItem& item, HINSTANCE module) {
  if (item.title.kind != TemplateName::Kind::ordinal) return;
  const DWORD type = s.style & SS_TYPEMASK;
  if (type == SS_ICON) {
    if (HICON icon = LoadIcon(module, MAKEINTRESOURCE(item.title.ordinal)))
      s.image.adopt(IMAGE_ICON, reinterpret_cast<std::uintptr_t>(icon));
  } else if (type == SS_BITMAP) {
    if (HBITMAP bitmap = LoadBitmap(module, MAKEINTRESOURCE(item.title.ordinal)))
      s.image.adopt(IMAGE_BITMAP, reinterpret_cast<std::uintptr_t>(bitmap));
  }
}

}  // namespace

std::shared_ptr<Window> makeControl(const DialogTemplateItem& item, const DialogWindow& dialog) {
  const std::string cls = className(item.itemClass);
  std::shared_ptr<Window> c = makeKind(cls, item.style, dialog);
  c->className = cls;
  c->parent = dialog.handle;
  c->id = item.id;
  c->style = item.style;
  c->exStyle = item.exStyle;
  // Both corners are converted as points, so adjoining items share an edge. With a horizontal base
  // unit of 6, an item at x 5 and 5 wide gets edges 8 and 15: 7 pixels, where converting the width
  // alone would give 8.
  c->rect = toPixels(dialog.units, {item.x, item.y, item.x + item.cx, item.y + item.cy});
  c->visible = (item.style & WS_VISIBLE) != 0;
  c->enabled = (item.style & WS_DISABLED) == 0;
  // A combo box's text is its selected line, so a template title is not taken over.
  if (item.title.kind == TemplateName::Kind::text && c->kind != WindowKind::comboBox) c->text = item.title.text;
  if (auto* s = dynamic_cast<StaticControl*>(c.get())) loadTemplateImage(*s, item, dialog.module);
  return c;
}

}  // namespace platform::core
