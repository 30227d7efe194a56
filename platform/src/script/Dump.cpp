/*
 * Builds the device dump as a single JSON object. dumpDevice goes through windows, message boxes,
 * tray icons, hotkeys, menu bar and object counts in a fixed order and hands each group to a write
 * function. These functions share one JsonWriter, passed by reference, whose out string grows as
 * they run. The writer places the commas; the functions must pair each open with its close and
 * write a key before each value of an object. Sections registered by subsystems come last, their
 * JSON put in as given.
 */
#include "script/Dump.h"

#include <cstdint>
#include <cstdio>
#include <optional>

#include "core/WindowManager.h"
#include "device/wingdi.h"
#include "device/winuser.h"
#include "platform/Input.h"
#include "platform/Json.h"
#include "platform/Model.h"
#include "platform/Script.h"
#include "shell/MenuBar.h"
#include "shell/ShellDialogs.h"
#include "shell/TrayIcons.h"

namespace platform::script {
namespace {

// Appends JSON to out with two flags instead of a nesting stack: first_ says that the next item is
// the first of its object or array, afterKey_ that a key was just written. One first_ serves all
// depths because close clears it: an inner array that has ended is itself an item of the outer
// one, so what follows needs a comma. Brackets are not checked against each other.
class JsonWriter {
 public:
  std::string out;

  void key(const char* name) {
    comma();
    appendJsonString(out, std::string_view(name));
    out += ':';
    first_ = true;
    afterKey_ = true;
  }
  void open(char bracket) {
    comma();
    out += bracket;
    first_ = true;
  }
  void close(char bracket) {
    out += bracket;
    first_ = false;
  }
  // Takes json as a finished value and escapes nothing, so it must be valid JSON by itself.
  void raw(std::string_view json) {
    comma();
    out += json;
    first_ = false;
  }
  void string(std::u16string_view text) {
    comma();
    appendJsonString(out, text);
    first_ = false;
  }
  void string(std::string_view text) {
    comma();
    appendJsonString(out, text);
    first_ = false;
  }
  void number(long long value) { raw(std::to_string(value)); }
  void boolean(bool value) { raw(value ? "true" : "false"); }
  void handle(HWND h) { number(static_cast<long long>(reinterpret_cast<std::uintptr_t>(h))); }

  void field(const char* name, std::u16string_view text) { key(name), string(text); }
  void field(const char* name, std::string_view text) { key(name), string(text); }
  // Without this overload a string literal would go to the bool one, since a pointer converts to
  // bool ahead of a conversion to a class, and it would be written as true.
  void field(const char* name, const char* text) { key(name), string(std::string_view(text)); }
  void field(const char* name, long long value) { key(name), number(value); }
  void field(const char* name, int value) { key(name), number(value); }
  void field(const char* name, unsigned value) { key(name), number(value); }
  void field(const char* name, bool value) { key(name), boolean(value); }
  void handleField(const char* name, HWND h) { key(name), handle(h); }

 private:
  // A value right after its key takes no comma, as key has already placed the one before the pair.
  // In {"a":1,"b":2} the comma comes from key("b"), while the 2 only uses up afterKey_.
  void comma() {
    if (afterKey_) {
      afterKey_ = false;
      return;
    }
    if (!first_) out += ',';
  }
  bool first_ = true;
  bool afterKey_ = false;
};

std::string colourText(COLORREF c) {
  // Just enough for '#', six hex digits and the closing NUL. A COLORREF keeps red in its low byte,
  // so 0x000080ff gives "#ff8000".
  char text[8];
  std::snprintf(text, sizeof text, "#%02x%02x%02x", GetRValue(c), GetGValue(c), GetBValue(c));
  return text;
}

const char* colourMessageName(UINT message) {
  switch (message) {
    case WM_CTLCOLORDLG:
      return "dialog";
    case WM_CTLCOLORSTATIC:
      return "static";
    case WM_CTLCOLORBTN:
      return "button";
    default:
      return "other";
  }
}

// Gives left, top, width and height, not the four edges: left 10, top 20, right 50, bottom 35
// become [10,20,40,15].
void writeRect(JsonWriter& j, const RECT& r) {
  j.open('[');
  j.number(r.left);
  j.number(r.top);
  j.number(r.right - r.left);
  j.number(r.bottom - r.top);
  j.close(']');
}

void writeControl(JsonWriter& j, const ControlView& c) {
  j.open('{');
  j.field("handle", static_cast<long long>(reinterpret_cast<std::uintptr_t>(c.handle)));
  j.field("id", c.id);
  j.field("class", c.className);
  j.field("style", static_cast<long long>(c.style));
  j.field("text", c.text);
  j.key("rect");
  writeRect(j, c.rect);
  j.field("visible", c.visible);
  j.field("enabled", c.enabled);
  j.field("focused", c.focused);
  j.field("checked", c.checked);
  j.key("items");
  j.open('[');
  for (const auto& item : c.items) j.string(item);
  j.close(']');
  j.field("selected", c.selected);
  // The selection key exists for edits only, so a reader of the dump must not expect it on other
  // classes.
  if (c.className == "edit") {
    j.key("selection");
    j.open('[');
    j.number(c.selectionStart);
    j.number(c.selectionEnd);
    j.close(']');
  }
  j.close('}');
}

void writeColours(JsonWriter& j, HWND window) {
  j.open('[');
  for (const ColourAnswer& a : queryColours(window)) {
    j.open('{');
    j.field("message", colourMessageName(a.message));
    j.field("answered", a.answered);
    // An unanswered message gets an entry with just message and answered; the colour fields are
    // left out.
    if (a.answered) {
      j.field("text", colourText(a.textColour));
      j.field("backgroundMode", a.backgroundMode == TRANSPARENT ? "transparent" : "opaque");
      j.field("background", colourText(a.backgroundColour));
      j.field("brush", colourText(a.brushColour));
    }
    j.close('}');
  }
  j.close(']');
}

void writeWindow(JsonWriter& j, const WindowView& w) {
  j.open('{');
  j.handleField("handle", w.handle);
  j.field("class", w.className);
  j.field("title", w.title);
  j.field("visible", w.visible);
  j.field("enabled", w.enabled);
  j.field("modal", w.modal);
  j.handleField("owner", w.owner);
  j.field("template", w.templateId);
  j.key("rect");
  writeRect(j, w.rect);
  j.field("okButton", shell::hasDoneButton(w.handle));
  j.key("controls");
  j.open('[');
  for (const auto& c : w.controls) writeControl(j, c);
  j.close(']');
  if (w.className == "dialog") {
    j.key("colours");
    writeColours(j, w.handle);
  }
  j.close('}');
}

// The mask drops the icon and other flags first, so MB_OKCANCEL | MB_ICONERROR still gives
// OKCANCEL.
const char* buttonsName(UINT type) {
  switch (type & MB_TYPEMASK) {
    case MB_OK:
      return "OK";
    case MB_OKCANCEL:
      return "OKCANCEL";
    default:
      return "other";
  }
}

void writeMessageBoxes(JsonWriter& j) {
  j.open('[');
  for (const MessageBoxView& box : model::takeMessageBoxLog()) {
    j.open('{');
    j.field("text", box.text);
    j.field("caption", box.caption);
    j.field("buttons", buttonsName(box.type));
    j.field("icon", static_cast<long long>(box.type & MB_ICONMASK));
    j.handleField("owner", box.owner);
    j.key("answer");
    if (box.answer == IDOK) {
      j.string(std::string_view("OK"));
    } else if (box.answer == IDCANCEL) {
      j.string(std::string_view("CANCEL"));
    } else {
      // An answer that is neither of the two is written as null, not as a string.
      j.raw("null");
    }
    j.close('}');
  }
  j.close(']');
}

// Calls itself for an item's popup, so the JSON nests as deep as the menu does. A separator
// carries its marker alone, and items appears only where the popup has entries.
void writeMenuItems(JsonWriter& j, const std::vector<MenuEntry>& items) {
  j.open('[');
  for (const MenuEntry& item : items) {
    j.open('{');
    if (item.separator) {
      j.field("separator", true);
    } else {
      j.field("id", static_cast<int>(item.id));
      j.field("text", item.text);
      j.field("enabled", item.enabled);
      j.field("checked", item.checked);
      if (!item.popup.empty()) {
        j.key("items");
        writeMenuItems(j, item.popup);
      }
    }
    j.close('}');
  }
  j.close(']');
}

void writeMenuBar(JsonWriter& j, HWND front) {
  // The bar is looked up only when there is a front window; no window and no bar both end as null.
  auto bar = front ? shell::menuBarOf(front) : std::nullopt;
  if (!bar) {
    j.raw("null");
    return;
  }
  j.open('{');
  j.handleField("handle", bar->handle);
  j.handleField("owner", bar->owner);
  j.key("buttons");
  j.open('[');
  for (const auto& b : bar->buttons) {
    j.open('{');
    j.field("command", static_cast<int>(b.command));
    j.field("text", b.text);
    j.field("enabled", b.enabled);
    j.field("dropDown", b.dropDown);
    j.key("items");
    writeMenuItems(j, b.items);
    j.close('}');
  }
  j.close(']');
  j.close('}');
}

void writeTray(JsonWriter& j) {
  j.open('[');
  for (const auto& icon : shell::trayIcons()) {
    j.open('{');
    j.handleField("window", icon.window);
    j.field("id", icon.id);
    j.field("callbackMessage", icon.callbackMessage);
    j.field("icon", static_cast<long long>(icon.icon));
    j.field("tip", icon.tip);
    j.close('}');
  }
  j.close(']');
}

void writeHotkeys(JsonWriter& j) {
  j.open('[');
  for (const HotkeyView& h : model::hotkeys()) {
    j.open('{');
    j.handleField("window", h.window);
    j.field("id", h.id);
    j.field("modifiers", h.modifiers);
    j.field("key", h.key);
    j.close('}');
  }
  j.close(']');
}

// What a program holds of the objects that can leak; a window counts with its controls.
void writeObjects(JsonWriter& j) {
  const ObjectCounts counts = model::objectCounts();
  j.open('{');
  j.field("windows", counts.windows);
  j.field("brushes", counts.brushes);
  j.field("icons", counts.icons);
  j.field("bitmaps", counts.bitmaps);
  j.field("deviceContexts", counts.deviceContexts);
  j.close('}');
}

}  // namespace

std::string dumpDevice() {
  JsonWriter j;
  j.open('{');
  const ScreenSize screen = model::screen();
  j.key("screen");
  j.open('[');
  j.number(screen.width);
  j.number(screen.height);
  j.close(']');
  j.handleField("foreground", model::foreground());
  j.field("cursor", model::cursorName());
  j.key("windows");
  j.open('[');
  for (const WindowView& w : model::windows()) writeWindow(j, w);
  j.close(']');
  j.key("messageBoxes");
  writeMessageBoxes(j);
  j.key("tray");
  writeTray(j);
  j.key("hotkeys");
  writeHotkeys(j);
  j.key("menuBar");
  writeMenuBar(j, core::frontWindow());
  j.key("objects");
  writeObjects(j);
  // A section goes in through raw, so its text must be one complete JSON value, without line
  // breaks if the dump is to stay on one line. Empty text becomes null, since a key with nothing
  // after it would break the object.
  forEachDumpSection([&](const std::string& key, const std::string& json) {
    j.key(key.c_str());
    j.raw(json.empty() ? std::string_view("null") : std::string_view(json));
  });
  j.close('}');
  return j.out;
}

}  // namespace platform::script
