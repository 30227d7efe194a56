#pragma once
// The script's `line` command, which sets the simulated line's failures and answers, and the
// dump's "line" section, which shows them.

#include <string>
#include <string_view>

namespace platform::telephony {

// The usage lines of `line`, as `help` lists them.
extern const char* const lineCommandUsage;

// Applies one `line` command (the words after `line`); an empty text when applied, else the
// error line.
std::string runLineCommand(std::string_view arguments);

// The current configuration and what the programs made of the line, as a JSON object.
std::string dumpLine();

}  // namespace platform::telephony
