#include "views/console/ConsoleRender.h"

#include <cstdint>

#include "device/winuser.h"
#include "platform/Model.h"
#include "platform/Utf.h"
#include "shell/MenuBar.h"
#include "shell/ShellDialogs.h"
#include "shell/TrayIcons.h"

namespace views::console {
namespace {

using platform::ControlView;
using platform::MenuEntry;
using platform::WindowView;

std::string quoted(std::u16string_view text) {
  std::string out = "\"";
  for (char c : platform::toUtf8(text)) {
    if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else {
      out += c;
    }
  }
  return out + '"';
}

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

void renderControl(std::string& out, const ControlView& c) {
  out += "  [" + std::to_string(c.id) + "] ";
  if (isCheckBox(c)) {
    out += c.checked ? "[x] " : "[ ] ";
    out += quoted(c.text);
  } else {
    out += c.className + " " + quoted(c.text);
  }
  if (c.image) out += c.imageType == IMAGE_BITMAP ? " (bitmap)" : " (icon)";
  out += states(c) + "\n";
  for (std::size_t i = 0; i < c.items.size(); ++i) {
    const bool selected = static_cast<int>(i) == c.selected;
    out += selected ? "      > " : "        ";
    out += std::to_string(i) + " " + quoted(c.items[i]) + "\n";
  }
}

void renderItems(std::string& out, const std::vector<MenuEntry>& items, const std::string& indent) {
  for (const MenuEntry& item : items) {
    if (item.separator) {
      out += indent + "----\n";
      continue;
    }
    out += indent + std::to_string(item.id) + " " + quoted(item.text);
    if (!item.enabled) out += " (disabled)";
    if (item.checked) out += " (checked)";
    out += "\n";
    renderItems(out, item.popup, indent + "  ");
  }
}

void renderMenuBar(std::string& out, HWND window) {
  auto bar = platform::shell::menuBarOf(window);
  if (!bar) return;
  out += "  menu bar:";
  if (bar->buttons.empty()) out += " (empty)";
  out += "\n";
  for (const auto& b : bar->buttons) {
    out += "    " + std::to_string(b.command) + " " + quoted(b.text);
    if (!b.enabled) out += " (disabled)";
    out += "\n";
    renderItems(out, b.items, "      ");
  }
}

void renderMessageBox(std::string& out, const platform::MessageBoxView& box) {
  out += "message box " + quoted(box.caption) + ": " + quoted(box.text) + "\n";
  out += (box.type & MB_TYPEMASK) == MB_OKCANCEL ? "  [OK] [CANCEL]\n" : "  [OK]\n";
}

void renderTray(std::string& out) {
  const auto icons = platform::shell::trayIcons();
  if (icons.empty()) return;
  out += "tray:";
  for (const auto& icon : icons) out += " " + std::to_string(icon.id);
  out += "\n";
}

}  // namespace

std::string renderFront() {
  std::string out;
  const WindowView* front = nullptr;
  const auto windows = platform::model::windows();
  for (const auto& w : windows) {
    if (w.visible && !platform::shell::isMenuBar(w.handle)) {
      front = &w;
      break;
    }
  }
  if (!front) {
    out += "(no window shown)\n";
  } else {
    out += "== " + platform::toUtf8(front->title) + " ==";
    if (platform::shell::hasDoneButton(front->handle)) out += " [ok]";
    if (!front->enabled) out += " (disabled)";
    out += "\n";
    for (const auto& c : front->controls) renderControl(out, c);
    renderMenuBar(out, front->handle);
  }
  if (platform::model::cursorName() == "wait") out += "(wait cursor)\n";
  const auto boxes = platform::model::messageBoxes();
  if (!boxes.empty()) renderMessageBox(out, boxes.front());
  renderTray(out);
  return out;
}

}  // namespace views::console
