/*
 * Works out the words that can complete the one being typed. completionsFor counts the words
 * already on the line: with none it offers the command names, otherwise the first word picks a
 * list in argumentsOf, which has something to offer for the first argument only. Ids are read anew
 * at each call from the front window, its menu bar or the tray, so they follow what is shown at
 * that moment.
 */
#include "views/console/ConsoleCompletion.h"

#include <algorithm>
#include <sstream>

#include "platform/Model.h"
#include "platform/Utf.h"
#include "script/ScriptCommands.h"
#include "shell/MenuBar.h"
#include "shell/TrayIcons.h"
#include "views/console/ConsoleRender.h"

namespace views::console {
namespace {

std::vector<std::string> wordsOf(std::string_view text) {
  std::istringstream in{std::string(text)};
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

std::vector<std::string> controlIds() {
  std::vector<std::string> ids;
  if (auto front = frontWindow()) {
    for (const auto& c : front->controls) ids.push_back(std::to_string(c.id));
  }
  return ids;
}

void addMenuItems(std::vector<std::string>& ids, const std::vector<platform::MenuEntry>& items) {
  for (const auto& item : items) {
    if (!item.separator) ids.push_back(std::to_string(item.id));
    // Depth first: a popup's entries come right after the item that holds them.
    addMenuItems(ids, item.popup);
  }
}

std::vector<std::string> menuIds() {
  std::vector<std::string> ids;
  auto front = frontWindow();
  if (!front) return ids;
  if (auto bar = platform::shell::menuBarOf(front->handle)) {
    for (const auto& b : bar->buttons) {
      ids.push_back(std::to_string(b.command));
      addMenuItems(ids, b.items);
    }
  }
  return ids;
}

std::vector<std::string> trayIds() {
  std::vector<std::string> ids;
  for (const auto& icon : platform::shell::trayIcons()) ids.push_back(std::to_string(icon.id));
  return ids;
}

// What the command takes as its argument at position (1: the first after the name).
std::vector<std::string> argumentsOf(const std::string& command, std::size_t position) {
  if (position != 1) return {};
  if (command == "tap" || command == "type" || command == "select") return controlIds();
  if (command == "menu") return menuIds();
  if (command == "tray") return trayIds();
  if (command == "key") return {"RETURN", "LEFT", "UP", "RIGHT", "DOWN"};
  if (command == "answer") return {"OK", "CANCEL"};
  return {};
}

}  // namespace

std::vector<std::string> completionsFor(std::string_view before, std::string_view word) {
  const std::vector<std::string> words = wordsOf(before);
  // The count of words before the cursor is the argument's position: after "tap" it is 1 and
  // control ids are offered, after "tap 5" it is 2 and nothing is.
  std::vector<std::string> candidates =
      words.empty() ? platform::script::commandNames() : argumentsOf(words.front(), words.size());
  std::vector<std::string> out;
  for (std::string& c : candidates) {
    // rfind from position 0 tests for a prefix, and an empty word matches everything. Ids that
    // occur twice are offered once, in the order first met.
    if (c.rfind(word, 0) == 0 && std::find(out.begin(), out.end(), c) == out.end()) out.push_back(std::move(c));
  }
  return out;
}

}  // namespace views::console
