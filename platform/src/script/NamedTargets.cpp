/*
 * Turns the target word of a script command into the id that the input functions take. takeTarget
 * cuts the target off the arguments; the three lookups return a number as it is, and otherwise
 * collect id and text pairs from the current screen and let choose pick one. Controls and menus
 * are sought in the front window through frontView, tray icons without regard to it. A lookup that
 * fails returns nullopt and leaves a translated message in error, which is untouched on success.
 */
#include "script/NamedTargets.h"

#include <charconv>
#include <vector>

#include "core/MessageBoxes.h"
#include "core/WindowManager.h"
#include "device/winuser.h"
#include "messages/Messages.h"
#include "platform/Model.h"
#include "platform/Utf.h"
#include "shell/MenuBar.h"
#include "shell/TrayIcons.h"

namespace platform::script {
namespace {

constexpr std::string_view blanks = " \t";

struct Candidate {
  int id;
  std::u16string text;
};

// The whole text must be a decimal int: "12" and "-1" pass, while "12a", " 12", an empty text and
// a value too big for int do not, and so are treated as names.
std::optional<int> number(std::string_view text) {
  int value = 0;
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc() || ptr != text.data() + text.size()) return std::nullopt;
  return value;
}

std::u16string withoutTrailingBlanks(std::u16string text) {
  while (!text.empty() && (text.back() == u' ' || text.back() == u'\t')) text.pop_back();
  return text;
}

// What a name that fits no target, or several, is told, by the kind of target.
struct Kind {
  const char* none;
  const char* several;
};
constexpr Kind controlKind{N_("no control named \"%1\""), N_("\"%1\" names more than one control:")};
constexpr Kind menuKind{N_("no menu-bar button or menu item named \"%1\""),
                        N_("\"%1\" names more than one menu-bar button or menu item:")};
constexpr Kind trayKind{N_("no tray icon named \"%1\""), N_("\"%1\" names more than one tray icon:")};

// The one candidate whose text is the name, else the one whose text starts with it.
std::optional<int> choose(std::string_view target, const std::vector<Candidate>& candidates, const Kind& kind,
                          std::string& error) {
  if (auto id = number(target)) return id;
  const std::u16string name = toUtf16(target);
  std::vector<const Candidate*> exact;
  std::vector<const Candidate*> prefixed;
  for (const Candidate& c : candidates) {
    const std::u16string text = withoutTrailingBlanks(c.text);
    // A text of blanks alone names nothing; kept, it could only be matched by an empty name.
    if (text.empty()) continue;
    if (text == name) exact.push_back(&c);
    // compare stops at the end of a text shorter than the name, which then counts as unequal, so
    // no length check is needed.
    if (text.compare(0, name.size(), name) == 0) prefixed.push_back(&c);
  }
  // Prefixes count only when nothing matches in full. With "Save" and "Save as" on screen, "Save"
  // finds the first alone, although both start with it, and "Save a" finds the second.
  const std::vector<const Candidate*>& found = exact.empty() ? prefixed : exact;
  if (found.size() == 1) return found.front()->id;
  if (found.empty()) {
    error = messages::fill(messages::tr(kind.none), {target});
    return std::nullopt;
  }
  error = messages::fill(messages::tr(kind.several), {target});
  // The ids are listed with the texts so that the user can repeat the command with a number.
  for (const Candidate* c : found) error += " " + std::to_string(c->id) + " (" + toUtf8(withoutTrailingBlanks(c->text)) + ")";
  return std::nullopt;
}

std::optional<WindowView> frontView(std::string& error) {
  // A message box covers the windows, so names are not looked up behind it.
  if (core::messageBoxUp()) {
    error = messages::tr("a message box is in front");
    return std::nullopt;
  }
  const HWND front = core::frontWindow();
  for (WindowView& w : model::windows())
    if (w.handle == front) return std::move(w);
  error = messages::tr("no window is in front");
  return std::nullopt;
}

void addItems(const std::vector<MenuEntry>& items, std::vector<Candidate>& out) {
  for (const MenuEntry& item : items) {
    if (item.separator) continue;
    // An entry that opens a popup only leads to others: its items become candidates at any depth,
    // but it does not itself.
    if (!item.popup.empty()) {
      addItems(item.popup, out);
      continue;
    }
    out.push_back({item.id, item.text});
  }
}

}  // namespace

// Both results are views into arguments and live no longer than it does. For `"Số máy" 0438` the
// target is Số máy and rest is 0438. A quote that is never closed is an ordinary character, and
// the target then ends at the first blank.
std::string_view takeTarget(std::string_view arguments, std::string_view& rest) {
  const auto start = arguments.find_first_not_of(blanks);
  if (start == std::string_view::npos) {
    rest = {};
    return {};
  }
  arguments.remove_prefix(start);
  if (arguments.front() == '"') {
    const auto close = arguments.find('"', 1);
    if (close != std::string_view::npos) {
      rest = arguments.substr(close + 1);
      // Just one blank is dropped, so that further ones stay part of the text to be typed.
      if (!rest.empty() && blanks.find(rest.front()) != std::string_view::npos) rest.remove_prefix(1);
      return arguments.substr(1, close - 1);
    }
  }
  const auto end = arguments.find_first_of(blanks);
  rest = end == std::string_view::npos ? std::string_view() : arguments.substr(end + 1);
  return arguments.substr(0, end);
}

std::optional<int> controlIdOf(std::string_view target, bool forInput, std::string& error) {
  // A number is returned unchecked: neither a front window nor a control with that id has to exist
  // here.
  if (auto id = number(target)) return id;
  const std::optional<WindowView> front = frontView(error);
  if (!front) return std::nullopt;
  std::vector<Candidate> candidates;
  for (const ControlView& c : front->controls) {
    // An edit's or a list's text is what was typed or chosen, no name of it.
    if (c.className == "button" || c.className == "static") candidates.push_back({c.id, c.text});
  }
  const std::optional<int> id = choose(target, candidates, controlKind, error);
  if (!id || !forInput) return id;
  const auto& controls = front->controls;
  // With a static of id 10 followed by an edit of id 11, the label's name gives 11. The bound
  // leaves out a static in last place, which has no control after it and keeps its own id.
  for (std::size_t k = 0; k + 1 < controls.size(); ++k) {
    if (controls[k].id == *id && controls[k].className == "static") return controls[k + 1].id;
  }
  return id;
}

std::optional<int> menuIdOf(std::string_view target, std::string& error) {
  if (auto id = number(target)) return id;
  const std::optional<WindowView> front = frontView(error);
  if (!front) return std::nullopt;
  const std::optional<shell::MenuBarView> bar = shell::menuBarOf(front->handle);
  if (!bar) {
    error = messages::tr("the window in front has no menu bar");
    return std::nullopt;
  }
  std::vector<Candidate> candidates;
  for (const auto& button : bar->buttons) {
    candidates.push_back({button.command, button.text});
    // The button itself stays a candidate beside its items, so a name shared by both is reported
    // as ambiguous.
    if (button.dropDown) addItems(button.items, candidates);
  }
  return choose(target, candidates, menuKind, error);
}

std::optional<int> trayIdOf(std::string_view target, std::string& error) {
  if (auto id = number(target)) return id;
  std::vector<Candidate> candidates;
  for (const shell::TrayIconView& icon : shell::trayIcons()) {
    std::u16string name = icon.tip;
    // An icon without a tip goes by its window's title, cut to 255 characters to leave room for
    // the NUL. If that is empty too, only the number reaches the icon.
    if (name.empty()) {
      WCHAR title[256] = {};
      GetWindowTextW(icon.window, title, 256);
      name = title;
    }
    candidates.push_back({static_cast<int>(icon.id), name});
  }
  return choose(target, candidates, trayKind, error);
}

}  // namespace platform::script
