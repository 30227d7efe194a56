/*
 * Keeps process-wide tables of what subsystems add to the command language: commands with their
 * info, dump sections, help notes, a start hint and start notices. Commands and sections go in
 * through put and out through drop, so a key occurs once and entries keep the order of their first
 * registration. Lookups and listings read the same tables without a lock, so callers have to keep
 * to one thread.
 */
#include "platform/Script.h"

#include <cstdio>
#include <utility>
#include <vector>

#include "script/ScriptCommandNames.h"

namespace platform {
namespace {

struct RegisteredCommand {
  ScriptCommand command;
  ScriptCommandInfo info;
};

// A static inside a function is built on first use, so another source file's static initialiser
// can already register here.
std::vector<std::pair<std::string, RegisteredCommand>>& commands() {
  static std::vector<std::pair<std::string, RegisteredCommand>> table;
  return table;
}

std::string& helpNotes() {
  static std::string text;
  return text;
}

std::string& startHint() {
  static std::string text;
  return text;
}

std::vector<std::string>& notices() {
  static std::vector<std::string> lines;
  return lines;
}

std::vector<std::pair<std::string, DumpSection>>& sections() {
  static std::vector<std::pair<std::string, DumpSection>> table;
  return table;
}

// A known key gets its new value in place: registering a, b, then a again leaves the order a, b.
template <typename T>
void put(std::vector<std::pair<std::string, T>>& table, std::string key, T value) {
  for (auto& entry : table) {
    if (entry.first == key) {
      entry.second = std::move(value);
      return;
    }
  }
  table.emplace_back(std::move(key), std::move(value));
}

template <typename T>
void drop(std::vector<std::pair<std::string, T>>& table, const std::string& key) {
  std::erase_if(table, [&](const auto& entry) { return entry.first == key; });
}

}  // namespace

void registerScriptCommand(std::string name, ScriptCommand command, ScriptCommandInfo info) {
  put(commands(), std::move(name), RegisteredCommand{std::move(command), std::move(info)});
}

void unregisterScriptCommand(const std::string& name) { drop(commands(), name); }

// The pointer goes into the table, so it holds only until a command is next registered or
// unregistered; null means no such name.
const ScriptCommand* findScriptCommand(std::string_view name) {
  for (const auto& entry : commands()) {
    if (entry.first == name) return &entry.second.command;
  }
  return nullptr;
}

const ScriptCommandInfo* findScriptCommandInfo(std::string_view name) {
  for (const auto& entry : commands()) {
    if (entry.first == name) return &entry.second.info;
  }
  return nullptr;
}

namespace script {

std::vector<std::string> registeredCommandNames() {
  std::vector<std::string> names;
  for (const auto& entry : commands()) names.push_back(entry.first);
  return names;
}

std::vector<std::string> registeredCommandUsages() {
  std::vector<std::string> usages;
  for (const auto& entry : commands()) {
    if (!entry.second.info.usage.empty()) usages.push_back(entry.second.info.usage);
  }
  return usages;
}

}  // namespace script

void setScriptHelpNotes(std::string text) { helpNotes() = std::move(text); }

const std::string& scriptHelpNotes() { return helpNotes(); }

void setScriptStartHint(std::string text) { startHint() = std::move(text); }

const std::string& scriptStartHint() { return startHint(); }

void tellAtStart(const std::string& line) {
  std::fprintf(stderr, "%s\n", line.c_str());
  notices().push_back(line);
}

const std::vector<std::string>& startNotices() { return notices(); }

void registerDumpSection(std::string key, DumpSection section) {
  put(sections(), std::move(key), std::move(section));
}

void unregisterDumpSection(const std::string& key) { drop(sections(), key); }

void forEachDumpSection(const std::function<void(const std::string&, const std::string&)>& f) {
  // A section may register another while it runs; walk a copy of the keys.
  auto copy = sections();
  // The copy holds the callbacks too: a section dropped during the walk still runs, and one added
  // waits for the next walk.
  for (const auto& entry : copy) f(entry.first, entry.second());
}

}  // namespace platform
