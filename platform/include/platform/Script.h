#pragma once
// Extension points of the device's script and dump, so that each subsystem adds its own
// commands ("ring NUMBER", "start-second", ...) and its own part of the dump ("phone") without
// the script runner knowing it.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Runs one script command; the argument is the rest of the line after the command word
// (leading blanks removed). Returns an empty text on success, else the error line to print.
using ScriptCommand = std::function<std::string(std::string_view arguments)>;

struct ScriptCommandInfo {
  std::string usage;  // the lines `help` shows for it, without line breaks at the end
  // Sets the device up (the simulated line, ...): the script's first lines that are such
  // commands run before the program starts, so that its start-up already meets them.
  bool setsUpDevice = false;
};

// Called by a registered command while it runs: the script's next line waits (the device
// running meanwhile) until done() holds, checked whenever the device has dispatched something,
// or until ms have passed, when the line fails with what timeoutError() then says.
void holdScriptUntil(std::function<bool()> done, int ms, std::function<std::string()> timeoutError);

void registerScriptCommand(std::string name, ScriptCommand command, ScriptCommandInfo info = {});
void unregisterScriptCommand(const std::string& name);
// The command of that name, or null.
const ScriptCommand* findScriptCommand(std::string_view name);
const ScriptCommandInfo* findScriptCommandInfo(std::string_view name);

// Lines that help prints after the commands: what a person can do with the program that runs
// (its windows' control ids, its tray icon, ...). Empty for none.
void setScriptHelpNotes(std::string text);
const std::string& scriptHelpNotes();

// One line that a person at the console reads until the first command: how to begin with the
// program that runs. Empty for none.
void setScriptStartHint(std::string text);
const std::string& scriptStartHint();

// Says a line on standard error to whoever started the device (a new device was laid out, ...)
// and keeps it, so that a view that clears the screen shows it again until the first command.
void tellAtStart(const std::string& line);
const std::vector<std::string>& startNotices();

// Produces a JSON value (object, array, string, number or null) for the dump under its key.
using DumpSection = std::function<std::string()>;

void registerDumpSection(std::string key, DumpSection section);
void unregisterDumpSection(const std::string& key);
// Calls f(key, json) for each registered section in the order of registration.
void forEachDumpSection(const std::function<void(const std::string&, const std::string&)>& f);

}  // namespace platform
