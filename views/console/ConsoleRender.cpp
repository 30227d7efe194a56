#include "views/console/ConsoleRender.h"

#include <cstdint>
#include <cstdio>

#include "device/winuser.h"
#include "platform/Model.h"
#include "platform/Telephony.h"
#include "platform/Utf.h"
#include "shell/MenuBar.h"
#include "shell/ShellDialogs.h"
#include "shell/TrayIcons.h"

namespace views::console {
namespace {

using platform::ControlView;
using platform::MenuEntry;
using platform::WindowView;

// What a terminal may be given of a text the program shows, which may come from data files:
// line breaks as \n and \r, and every other control, direction control and line separator as
// its number, so that no text moves the cursor, recolours the screen or turns a line around.
std::string shown(std::u16string_view text) {
  std::u16string kept;
  std::string out;
  auto flush = [&] {
    out += platform::toUtf8(kept);
    kept.clear();
  };
  for (char16_t c : text) {
    const bool unsafe = c < 0x20 || (c >= 0x7F && c < 0xA0) || (c >= 0x202A && c <= 0x202E) ||
                        (c >= 0x2066 && c <= 0x2069) || c == 0x2028 || c == 0x2029;
    if (!unsafe) {
      kept += c;
      continue;
    }
    flush();
    if (c == u'\n') {
      out += "\\n";
    } else if (c == u'\r') {
      out += "\\r";
    } else {
      char code[8];
      std::snprintf(code, sizeof code, "\\u%04x", static_cast<unsigned>(c));
      out += code;
    }
  }
  flush();
  return out;
}

std::string quoted(std::u16string_view text) { return "\"" + shown(text) + '"'; }

bool isCheckBox(const ControlView& c) {
  if (c.className != "button") return false;
  const DWORD kind = c.style & BS_TYPEMASK;
  return kind == BS_CHECKBOX || kind == BS_AUTOCHECKBOX || kind == BS_3STATE || kind == BS_AUTO3STATE ||
         kind == BS_RADIOBUTTON || kind == BS_AUTORADIOBUTTON;
}

std::string states(const ControlView& c) {
  std::string out;
  if (!c.visible) out += " (hidden)";
  if (!c.enabled) out += " (disabled)";
  if (c.focused) out += " (focused)";
  return out;
}

using Lines = std::vector<RenderedLine>;

void add(Lines& out, std::string text, LineRole role = LineRole::plain) { out.push_back({std::move(text), role}); }

LineRole roleOf(const ControlView& c) {
  if (c.className == "button") return LineRole::button;
  if (c.className == "static") return LineRole::staticText;
  return LineRole::plain;
}

void renderControl(Lines& out, const ControlView& c) {
  std::string line = "  [" + std::to_string(c.id) + "] ";
  if (isCheckBox(c)) {
    line += c.checked ? "[x] " : "[ ] ";
    line += quoted(c.text);
  } else {
    line += c.className + " " + quoted(c.text);
  }
  if (c.image) line += c.imageType == IMAGE_BITMAP ? " (bitmap)" : " (icon)";
  add(out, line + states(c), roleOf(c));
  for (std::size_t i = 0; i < c.items.size(); ++i) {
    const bool selected = static_cast<int>(i) == c.selected;
    add(out, (selected ? "      > " : "        ") + std::to_string(i) + " " + quoted(c.items[i]));
  }
}

void renderItems(Lines& out, const std::vector<MenuEntry>& items, const std::string& indent) {
  for (const MenuEntry& item : items) {
    if (item.separator) {
      add(out, indent + "----");
      continue;
    }
    std::string line = indent + std::to_string(item.id) + " " + quoted(item.text);
    if (!item.enabled) line += " (disabled)";
    if (item.checked) line += " (checked)";
    add(out, line);
    renderItems(out, item.popup, indent + "  ");
  }
}

void renderMenuBar(Lines& out, HWND window) {
  auto bar = platform::shell::menuBarOf(window);
  if (!bar) return;
  add(out, bar->buttons.empty() ? "  menu bar: (empty)" : "  menu bar:");
  for (const auto& b : bar->buttons) {
    std::string line = "    " + std::to_string(b.command) + " " + quoted(b.text);
    if (!b.enabled) line += " (disabled)";
    add(out, line);
    renderItems(out, b.items, "      ");
  }
}

void renderMessageBox(Lines& out, const platform::MessageBoxView& box) {
  add(out, "message box " + quoted(box.caption) + ": " + quoted(box.text));
  add(out, (box.type & MB_TYPEMASK) == MB_OKCANCEL ? "  [OK] [CANCEL]" : "  [OK]");
}

void renderTray(Lines& out) {
  const auto icons = platform::shell::trayIcons();
  if (icons.empty()) return;
  std::string line = "tray:";
  for (const auto& icon : icons) line += " " + std::to_string(icon.id);
  add(out, line);
}

}  // namespace

std::optional<WindowView> frontWindow() {
  for (auto& w : platform::model::windows()) {
    if (w.visible && !platform::shell::isMenuBar(w.handle)) return std::move(w);
  }
  return std::nullopt;
}

std::vector<RenderedLine> renderFrontLines() {
  Lines out;
  const std::optional<WindowView> front = frontWindow();
  if (!front) {
    add(out, "(no window shown)");
  } else {
    std::string title = "== " + shown(front->title) + " ==";
    if (platform::shell::hasDoneButton(front->handle)) title += " [ok]";
    if (!front->enabled) title += " (disabled)";
    add(out, title, LineRole::dialog);
    for (const auto& c : front->controls) renderControl(out, c);
    renderMenuBar(out, front->handle);
  }
  if (platform::model::cursorName() == "wait") add(out, "(wait cursor)");
  const auto boxes = platform::model::messageBoxes();
  if (!boxes.empty()) renderMessageBox(out, boxes.front());
  renderTray(out);
  // The emulated line is what a person drives from here; a real one says how it stands.
  if (platform::telephony::lineStatus().kind != "emulated") add(out, "line: " + shown(platform::toUtf16(platform::telephony::lineStatusText())));
  return out;
}

std::string renderFront() {
  std::string out;
  for (const RenderedLine& line : renderFrontLines()) out += line.text + "\n";
  return out;
}

}  // namespace views::console
