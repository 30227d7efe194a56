#pragma once
// The device's command language, one command a line: the built-in inputs and queries, then
// whatever a subsystem registered (Script.h).

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::script {

struct CommandResult {
  std::string error;            // empty when the command applied
  std::optional<int> sleepMs;   // `sleep`: how long the script waits, pumping
  // holdScriptUntil: the script waits, pumping, until this holds or sleepMs have passed; the
  // line then fails with untilError.
  std::function<bool()> until;
  std::function<std::string()> untilError;
};

// Where the script's output goes: dumps and help to out, error lines to err (each a whole
// line without its line break). Standard output and standard error unless set.
struct ScriptOutput {
  std::function<void(std::string_view)> out;
  std::function<void(std::string_view)> err;
};
void setScriptOutput(ScriptOutput output);
void writeOut(std::string_view line);
void writeError(std::string_view line);

// Runs one line; a blank line or a `#` comment does nothing.
CommandResult runCommand(std::string_view line);
// False for a blank line and a `#` comment.
bool isCommandLine(std::string_view line);

// The names of the built-in commands, then those of the registered ones, each once.
std::vector<std::string> commandNames();

// A blank line, a comment, or a command registered as setting the device up.
bool setsUpDevice(std::string_view line);

// The usage lines of the built-in commands, then the names of the registered ones and the
// usage lines they gave.
std::string commandHelp();

// `type` text: `\n` is a line break and `\\` a backslash; any other backslash stays.
std::u16string unescapeTypedText(std::string_view text);

}  // namespace platform::script
