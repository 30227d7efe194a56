#pragma once
// What the console offers for the word being typed: a command name first, then what the
// command takes, read from the window in front (its control ids, its menu ids), the tray's
// icons, the hardware keys or a message box's answers.

#include <string>
#include <string_view>
#include <vector>

namespace views::console {

// before: the line up to the word; word: its typed start. The candidates beginning with word.
std::vector<std::string> completionsFor(std::string_view before, std::string_view word);

}  // namespace views::console
