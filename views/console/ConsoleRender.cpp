/*
 * Draws the front window and what surrounds it as lines of plain text, each with a role that tells
 * whose colours it takes. renderFrontLines makes the title and the closing lines first, because
 * only their number tells how much room is left for the controls; itemBudgets then shares that
 * room among the lists, and renderItemsAround shows each list within its share. Texts of windows,
 * controls, menus and message boxes pass through shown before they are added.
 */
#include "views/console/ConsoleRender.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "device/winuser.h"
#include "messages/Messages.h"
#include "platform/Model.h"
#include "platform/Telephony.h"
#include "platform/Utf.h"
#include "shell/MenuBar.h"
#include "shell/ShellDialogs.h"
#include "shell/TrayIcons.h"

namespace views::console {
namespace {

using messages::fill;
using messages::tr;
using platform::ControlView;
using platform::MenuEntry;
using platform::WindowView;

// What a terminal may be given of a text the program shows, which may come from data files:
// line breaks as \n and \r, and every other control, direction control and line separator as
// its number, so that no text moves the cursor, recolours the screen or turns a line around.
std::string shown(std::u16string_view text) {
  // Harmless units are collected and converted as a run, since a surrogate pair converted one half
  // at a time would be lost. flush must come before an escape is written, or the text would change
  // order.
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
  // The button kind is a number in the low bits, not a set of flags, so it is masked out and
  // compared whole.
  const DWORD kind = c.style & BS_TYPEMASK;
  return kind == BS_CHECKBOX || kind == BS_AUTOCHECKBOX || kind == BS_3STATE || kind == BS_AUTO3STATE ||
         kind == BS_RADIOBUTTON || kind == BS_AUTORADIOBUTTON;
}

std::string states(const ControlView& c) {
  std::string out;
  if (!c.visible) out += tr(" (hidden)");
  if (!c.enabled) out += tr(" (disabled)");
  if (c.focused) out += tr(" (focused)");
  return out;
}

using Lines = std::vector<RenderedLine>;

void add(Lines& out, std::string text, LineRole role = LineRole::plain) { out.push_back({std::move(text), role}); }

LineRole roleOf(const ControlView& c) {
  if (c.className == "button") return LineRole::button;
  if (c.className == "static") return LineRole::staticText;
  return LineRole::plain;
}

// Lines each list may take, marks of what is left out included.
using ItemBudget = std::vector<int>;

void renderItemsAround(Lines& out, const ControlView& c, int budget) {
  const int count = static_cast<int>(c.items.size());
  int first = 0;
  int last = count;
  if (budget < count) {
    // The selection in view, with as many lines before it as after.
    const int shown = std::max(1, budget - 2);
    first = std::clamp((c.selected < 0 ? 0 : c.selected) - shown / 2, 0, count - shown);
    last = first + shown;
  }
  if (first > 0) add(out, "        " + fill(tr("... %1 more above"), {std::to_string(first)}));
  for (int i = first; i < last; ++i) {
    const bool selected = i == c.selected;
    add(out, (selected ? "      > " : "        ") + std::to_string(i) + " " + quoted(c.items[static_cast<std::size_t>(i)]));
  }
  if (last < count) add(out, "        " + fill(tr("... %1 more below"), {std::to_string(count - last)}));
}

void renderControl(Lines& out, const ControlView& c, int itemBudget) {
  std::string line = "  [" + std::to_string(c.id) + "] ";
  if (isCheckBox(c)) {
    line += c.checked ? "[x] " : "[ ] ";
    line += quoted(c.text);
  } else {
    line += c.className + " " + quoted(c.text);
  }
  if (c.image) line += c.imageType == IMAGE_BITMAP ? tr(" (bitmap)") : tr(" (icon)");
  add(out, line + states(c), roleOf(c));
  renderItemsAround(out, c, itemBudget);
}

// How many lines each control's list may take so that the window fits in maxLines: the longest
// lists give up lines first, none below three (the selection and a mark either side).
ItemBudget itemBudgets(const std::vector<ControlView>& controls, int otherLines, int maxLines) {
  ItemBudget budget;
  int total = otherLines;
  for (const ControlView& c : controls) {
    budget.push_back(static_cast<int>(c.items.size()));
    total += budget.back();
  }
  if (maxLines <= 0) return budget;
  constexpr int smallest = 3;
  // With lists of 30 and 20 items, 10 other lines and a limit of 30, the total is 60: the first
  // list drops to 3, leaving 33, and the second to 17, which makes 30. When no list is above the
  // smallest size the loop gives up, and renderFrontLines cuts the rest.
  while (total > maxLines) {
    const auto longest = std::max_element(budget.begin(), budget.end());
    if (longest == budget.end() || *longest <= smallest) break;
    const int kept = std::max(smallest, *longest - (total - maxLines));
    // Taken from the total before the entry is overwritten, as the difference needs the old size.
    total -= *longest - kept;
    *longest = kept;
  }
  return budget;
}

void renderItems(Lines& out, const std::vector<MenuEntry>& items, const std::string& indent) {
  for (const MenuEntry& item : items) {
    if (item.separator) {
      add(out, indent + "----");
      continue;
    }
    std::string line = indent + std::to_string(item.id) + " " + quoted(item.text);
    if (!item.enabled) line += tr(" (disabled)");
    if (item.checked) line += tr(" (checked)");
    add(out, line);
    renderItems(out, item.popup, indent + "  ");
  }
}

void renderMenuBar(Lines& out, HWND window) {
  // A window without a menu bar adds nothing, while a bar without buttons still gets its heading.
  auto bar = platform::shell::menuBarOf(window);
  if (!bar) return;
  add(out, std::string("  ") + (bar->buttons.empty() ? tr("menu bar: (empty)") : tr("menu bar:")));
  for (const auto& b : bar->buttons) {
    std::string line = "    " + std::to_string(b.command) + " " + quoted(b.text);
    if (!b.enabled) line += tr(" (disabled)");
    add(out, line);
    renderItems(out, b.items, "      ");
  }
}

void renderMessageBox(Lines& out, const platform::MessageBoxView& box) {
  add(out, fill(tr("message box %1: %2"), {quoted(box.caption), quoted(box.text)}));
  add(out, (box.type & MB_TYPEMASK) == MB_OKCANCEL ? "  [OK] [CANCEL]" : "  [OK]");
}

void renderTray(Lines& out) {
  const auto icons = platform::shell::trayIcons();
  if (icons.empty()) return;
  std::string line = tr("tray:");
  for (const auto& icon : icons) line += " " + std::to_string(icon.id);
  add(out, line);
}

}  // namespace

std::optional<WindowView> frontWindow() {
  // Takes the first match in the order the model lists its windows; with none visible the result
  // is empty.
  for (auto& w : platform::model::windows()) {
    if (w.visible && !platform::shell::isMenuBar(w.handle)) return std::move(w);
  }
  return std::nullopt;
}

std::vector<RenderedLine> renderFrontLines(int maxLines) {
  Lines head;
  Lines tail;
  const std::optional<WindowView> front = frontWindow();
  if (!front) {
    add(head, tr("(no window shown)"));
  } else {
    std::string title = "== " + shown(front->title) + " ==";
    if (platform::shell::hasDoneButton(front->handle)) title += " [ok]";
    if (!front->enabled) title += tr(" (disabled)");
    add(head, title, LineRole::dialog);
    renderMenuBar(tail, front->handle);
  }
  if (platform::model::cursorName() == "wait") add(tail, tr("(wait cursor)"));
  const auto boxes = platform::model::messageBoxes();
  if (!boxes.empty()) renderMessageBox(tail, boxes.front());
  renderTray(tail);
  // The emulated line is what a person drives from here; a real one says how it stands.
  if (platform::telephony::lineStatus().kind != "emulated")
    add(tail, fill(tr("line: %1"), {shown(platform::toUtf16(platform::telephony::lineStatusText()))}));

  Lines out = std::move(head);
  if (front) {
    // The title, the closing lines and one line for each control, which is printed whatever its
    // list gives up.
    const int otherLines = static_cast<int>(out.size() + tail.size() + front->controls.size());
    const ItemBudget budget = itemBudgets(front->controls, otherLines, maxLines);
    for (std::size_t k = 0; k < front->controls.size(); ++k) renderControl(out, front->controls[k], budget[k]);
  }
  out.insert(out.end(), tail.begin(), tail.end());
  // Still too long: what does not fit is left out below the title, the end kept in view.
  if (maxLines > 0 && static_cast<int>(out.size()) > maxLines && maxLines >= 2) {
    // One more than the excess, to make room for the mark itself: 30 lines with a limit of 24 lose
    // 7 and gain 1. The cut starts at index 1, so the title is not touched.
    const std::size_t dropped = out.size() - static_cast<std::size_t>(maxLines) + 1;
    out.erase(out.begin() + 1, out.begin() + 1 + static_cast<std::ptrdiff_t>(dropped));
    out.insert(out.begin() + 1, {"  " + fill(tr("... %1 more lines"), {std::to_string(dropped)}), LineRole::plain});
  }
  return out;
}

std::string renderFront() {
  std::string out;
  // Called without a limit, so nothing is left out: ConsoleView compares this text with the
  // previous one to decide whether to draw again, and a change in a hidden part of a list must
  // count.
  for (const RenderedLine& line : renderFrontLines()) out += line.text + "\n";
  return out;
}

}  // namespace views::console
