#pragma once
// The window in front as a person reads it on a terminal: title, controls in template order
// with their texts, states and selections, the menu bar, and a message box if one is up.

#include <optional>
#include <string>
#include <vector>

#include "platform/Model.h"

namespace views::console {

// Whose colours a line takes: the dialog's (its title), a static control's, a button's, or
// the terminal's own (edits, lists, menus, message boxes, as the system paints them).
enum class LineRole { dialog, staticText, button, plain };

struct RenderedLine {
  std::string text;  // without its line break
  LineRole role = LineRole::plain;
};

// The visible top-level window that a person's input reaches (menu bars aside).
std::optional<platform::WindowView> frontWindow();

// At most maxLines lines when it is above 0: long lists show the lines around their selection,
// and the title stays the first line whatever is left out.
std::vector<RenderedLine> renderFrontLines(int maxLines = 0);
// The lines joined, each ended by a line break.
std::string renderFront();

}  // namespace views::console
