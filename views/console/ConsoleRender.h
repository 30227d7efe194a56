#pragma once
// The window in front as a person reads it on a terminal: title, controls in template order
// with their texts, states and selections, the menu bar, and a message box if one is up.

#include <string>

namespace views::console {

std::string renderFront();

}  // namespace views::console
