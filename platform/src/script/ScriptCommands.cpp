/*
 * Runs single script lines. runCommand splits off the first word and looks it up among the
 * builtins, then among the commands that subsystems registered; the handler parses its arguments,
 * resolves names to ids and passes the work to the input, shell or dump functions. Their result is
 * an error text, empty on success, which done wraps in a CommandResult. No command waits here:
 * sleep, and a hold set through holdScriptUntil, only fill fields of the result for the caller to
 * act on. The output hooks and the pending hold are shared state, kept in function-local statics.
 */
#include "script/ScriptCommands.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

#include "core/MessageBoxes.h"
#include "core/WindowManager.h"
#include "device/winuser.h"
#include "messages/Messages.h"
#include "platform/Input.h"
#include "platform/Script.h"
#include "platform/Utf.h"
#include "script/Dump.h"
#include "script/NamedTargets.h"
#include "script/ScriptCommandNames.h"
#include "shell/MenuBar.h"
#include "shell/ShellDialogs.h"
#include "shell/TrayIcons.h"

namespace platform::script {
namespace {

constexpr std::string_view blanks = " \t";
// Used both for the builtin's name and to find a registered command of the same name, so the two
// have to stay equal.
constexpr const char* answerName = "answer";

std::string_view trimLeft(std::string_view s) {
  const auto at = s.find_first_not_of(blanks);
  return at == std::string_view::npos ? std::string_view() : s.substr(at);
}

std::string_view trim(std::string_view s) {
  s = trimLeft(s);
  const auto end = s.find_last_not_of(blanks);
  return end == std::string_view::npos ? std::string_view() : s.substr(0, end + 1);
}

// Splits off the first word; the rest keeps everything after the one blank that ends it.
std::string_view firstWord(std::string_view s, std::string_view& rest) {
  s = trimLeft(s);
  const auto end = s.find_first_of(blanks);
  if (end == std::string_view::npos) {
    rest = {};
    return s;
  }
  rest = s.substr(end + 1);
  return s.substr(0, end);
}

// Blanks around the number are allowed, anything else is not: " 5 " gives 5, while "5x", an empty
// text and a value beyond int give nullopt.
std::optional<int> parseInt(std::string_view text) {
  text = trim(text);
  int value = 0;
  const auto* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (text.empty() || ec != std::errc() || ptr != end) return std::nullopt;
  return value;
}

using Handler = CommandResult (*)(std::string_view arguments);

struct Builtin {
  const char* name;
  const char* usage;
  Handler handler;
};

// The one place that fills error; an empty text leaves the result equal to a default one, which
// means success.
CommandResult fail(std::string text) {
  CommandResult result;
  result.error = std::move(text);
  return result;
}
// A command's form, which stays as it is typed, after the word for usage.
CommandResult usage(std::string_view form) { return fail(messages::fill(messages::tr("usage: %1"), {form})); }
// Wraps what an action returned, so that an empty text becomes a success and any other a failure.
CommandResult done(std::string error) { return fail(std::move(error)); }

// The window that a person's input reaches, unless a message box covers it.
HWND frontTarget(std::string& error) {
  if (core::messageBoxUp()) {
    error = messages::tr("a message box is in front");
    return nullptr;
  }
  HWND front = core::frontWindow();
  if (!front) error = messages::tr("no window is in front");
  return front;
}

// The target is the whole argument: `tap Tìm kiếm` needs no quotes.
CommandResult onTarget(std::string_view arguments, const char* form,
                       std::optional<int> (*resolve)(std::string_view, std::string&), std::string (*action)(int)) {
  std::string_view target = trim(arguments);
  // Quotes come off only as a pair around the whole argument. The size check keeps a lone quote
  // from counting as both its own start and end.
  if (target.size() >= 2 && target.front() == '"' && target.back() == '"') target = target.substr(1, target.size() - 2);
  if (target.empty()) return usage(form);
  std::string error;
  const std::optional<int> id = resolve(target, error);
  // A name that was not resolved ends the command before the action runs, with the resolver's
  // message as the error.
  if (!id) return fail(error);
  return done(action(*id));
}

// Fits controlIdOf to the resolver signature of onTarget. With forInput false a label stands for
// itself, so a tap goes to the static and not to the control after it.
std::optional<int> controlToTap(std::string_view target, std::string& error) { return controlIdOf(target, false, error); }

CommandResult tapCommand(std::string_view a) { return onTarget(a, "tap ID|NAME", controlToTap, input::tap); }

// All that follows the one blank after the target is the text, further blanks included: "type 5
// a" types " a". With nothing after the target the text is empty, which is no usage error.
CommandResult typeCommand(std::string_view a) {
  std::string_view text;
  const std::string_view target = takeTarget(a, text);
  if (target.empty()) return usage("type ID|NAME TEXT");
  std::string error;
  auto id = controlIdOf(target, true, error);
  if (!id) return fail(error);
  return done(input::type(*id, unescapeTypedText(text)));
}

CommandResult selectCommand(std::string_view a) {
  std::string_view rest;
  const std::string_view target = takeTarget(a, rest);
  // The index is parsed before the name is looked up, so a malformed line shows the usage whatever
  // is on the screen. Its range is not checked here.
  auto index = parseInt(rest);
  if (target.empty() || !index) return usage("select ID|NAME INDEX");
  std::string error;
  auto id = controlIdOf(target, true, error);
  if (!id) return fail(error);
  return done(input::select(*id, *index));
}

CommandResult keyCommand(std::string_view a) {
  auto key = input::parseKey(trim(a));
  if (!key) return usage("key RETURN|LEFT|UP|RIGHT|DOWN");
  return done(input::key(*key));
}

CommandResult tabCommand(std::string_view a) {
  const std::string_view word = trim(a);
  // Another word is refused instead of being taken for a forward tab.
  if (!word.empty() && word != "back") return usage("tab [back]");
  return done(input::tab(word == "back"));
}

CommandResult okCommand(std::string_view a) {
  if (!trim(a).empty()) return usage("ok");
  std::string error;
  HWND front = frontTarget(error);
  if (!front) return fail(error);
  return done(shell::tapDoneButton(front));
}

// Asks for the front window again, because menuIdOf returns a number without looking at any
// window; this is where "menu 40001" meets a message box or an empty screen.
std::string chooseInFront(int id) {
  std::string error;
  HWND front = frontTarget(error);
  if (!front) return error;
  return shell::chooseMenu(front, id);
}

CommandResult menuCommand(std::string_view a) { return onTarget(a, "menu ID|NAME", menuIdOf, chooseInFront); }

CommandResult trayCommand(std::string_view a) { return onTarget(a, "tray ID|NAME", trayIdOf, shell::tapTrayIcon); }

CommandResult rotateCommand(std::string_view a) {
  // "rotate 90" turns nothing it does not say: the screen turns one way only.
  if (!trim(a).empty()) return usage("rotate");
  rotateScreen();
  return {};
}

// "answer OK|CANCEL" answers the message box in front; a bare "answer" belongs to whichever
// subsystem registered it (the phone picks up the ringing call).
CommandResult answerCommand(std::string_view a) {
  // OK and CANCEL are matched in capitals only; "answer ok" falls through to the usage text.
  const std::string_view word = trim(a);
  if (word == "OK") return done(input::answer(IDOK));
  if (word == "CANCEL") return done(input::answer(IDCANCEL));
  if (word.empty()) {
    if (const ScriptCommand* registered = findScriptCommand(answerName)) {
      // Called through a copy, for the same reason as in runCommand: the registered entry may go
      // away during the call.
      const ScriptCommand keep = *registered;
      return done(keep(word));
    }
  }
  return usage("answer OK|CANCEL");
}

CommandResult closeCommand(std::string_view a) {
  if (!trim(a).empty()) return usage("close");
  return done(input::close());
}

CommandResult sleepCommand(std::string_view a) {
  auto ms = parseInt(a);
  // Zero is allowed, a negative time is not.
  if (!ms || *ms < 0) return usage("sleep MS");
  CommandResult result;
  // Nothing sleeps in this function; the time is handed back, so "sleep 200" returns at once with
  // sleepMs 200.
  result.sleepMs = *ms;
  return result;
}

CommandResult dumpCommand(std::string_view a) {
  if (!trim(a).empty()) return usage("dump");
  writeOut(dumpDevice());
  return {};
}

CommandResult helpCommand(std::string_view a) {
  if (!trim(a).empty()) return usage("help");
  // The string has to outlive the loop, since text is only a view into it.
  const std::string help = commandHelp();
  std::string_view text = help;
  while (!text.empty()) {
    const auto end = text.find('\n');
    // One call per line without its break, because writeOut ends each line itself; at the last
    // piece end is npos and substr takes all that is left.
    writeOut(text.substr(0, end));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return {};
}

constexpr Builtin builtins[] = {
    {"tap", N_("tap ID|NAME            press and release a control of the window in front"), tapCommand},
    {"type", N_("type ID|NAME TEXT      replace an edit's text (\\n line break, \\\\ backslash)"), typeCommand},
    {"select", N_("select ID|NAME INDEX   select a line of a list or combo box"), selectCommand},
    {"key", N_("key RETURN|LEFT|UP|RIGHT|DOWN  press a hardware key"), keyCommand},
    {"tab", N_("tab [back]             the focus to the next control (back: the one before)"), tabCommand},
    {"ok", N_("ok                     tap the OK in the title bar"), okCommand},
    {"menu", N_("menu ID|NAME           tap a menu-bar button or a menu item"), menuCommand},
    {"tray", N_("tray ID|NAME           tap a tray icon"), trayCommand},
    {"rotate", N_("rotate                 turn the screen"), rotateCommand},
    {answerName, N_("answer [OK|CANCEL]     answer the message box in front (bare: the ringing call)"), answerCommand},
    {"close", N_("close                  ask the window in front to close"), closeCommand},
    {"sleep", N_("sleep MS               wait, the device running meanwhile"), sleepCommand},
    {"dump", N_("dump                   print the device state as one JSON line"), dumpCommand},
    {"help", N_("help                   list the commands"), helpCommand},
};

// Built on first use, so it is ready even for a call made during static initialisation elsewhere.
ScriptOutput& output() {
  static ScriptOutput current;
  return current;
}

void writeLine(std::FILE* stream, std::string_view line) {
  // Written by length, as a string_view need not end in a NUL.
  std::fwrite(line.data(), 1, line.size(), stream);
  std::fputc('\n', stream);
  // Flushed after each line, so that a reader on a pipe gets it now and not when the buffer fills.
  std::fflush(stream);
}

// What a running command asked its caller to wait for. It lies here between holdScriptUntil and
// the end of the command in runCommand; an empty until means that no hold was asked for.
struct Hold {
  std::function<bool()> until;
  int ms = 0;
  std::function<std::string()> error;
};

Hold& pendingHold() {
  static Hold hold;
  return hold;
}

}  // namespace

void setScriptOutput(ScriptOutput o) { output() = std::move(o); }

void writeOut(std::string_view line) {
  // Without a hook the line goes to stdout; a hook gets it without a line break.
  if (output().out) {
    output().out(line);
  } else {
    writeLine(stdout, line);
  }
}

void writeError(std::string_view line) {
  if (output().err) {
    output().err(line);
  } else {
    writeLine(stderr, line);
  }
}

// Reads left to right and uses up both characters of a pair, so \\n typed with two backslashes
// gives a backslash and an n, not a line break. A backslash before any other character, or at the
// end, stays as typed. Working on bytes does not harm UTF-8, where no part of a longer character
// equals a backslash.
std::u16string unescapeTypedText(std::string_view text) {
  std::string plain;
  plain.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size() && (text[i + 1] == 'n' || text[i + 1] == '\\')) {
      plain += text[i + 1] == 'n' ? '\n' : '\\';
      ++i;
      continue;
    }
    plain += text[i];
  }
  return toUtf16(plain);
}

bool isCommandLine(std::string_view line) {
  line = trimLeft(line);
  // The last test catches a line holding only a carriage return, which trimLeft does not remove.
  return !line.empty() && line.front() != '#' && line.find_first_not_of(" \t\r") != std::string_view::npos;
}

std::vector<std::string> commandNames() {
  std::vector<std::string> names;
  for (const Builtin& b : builtins) names.emplace_back(b.name);
  for (std::string& name : registeredCommandNames()) {
    // A registered command may share a builtin's name, as answer can; it is then listed once, at
    // the builtin's place.
    if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(std::move(name));
  }
  return names;
}

CommandResult runCommand(std::string_view line) {
  // Scripts with CRLF breaks keep the CR at the end of the line; left there, it would become part
  // of the last argument.
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  std::string_view arguments;
  const std::string_view word = firstWord(line, arguments);
  // Blank lines and comments succeed without doing anything.
  if (!isCommandLine(line)) return {};
  for (const Builtin& b : builtins) {
    // Builtins come first, so a registered command of the same name is not reached from here.
    if (word == b.name) return b.handler(arguments);
  }
  if (const ScriptCommand* command = findScriptCommand(word)) {
    // The command may unregister itself while it runs.
    const ScriptCommand keep = *command;
    CommandResult result = done(keep(trimLeft(arguments)));
    // The command may have called holdScriptUntil while it ran; its condition, time and error text
    // move into the result.
    if (pendingHold().until) {
      result.until = std::move(pendingHold().until);
      result.sleepMs = pendingHold().ms;
      result.untilError = std::move(pendingHold().error);
    }
    // Reset in full, as moving out of a std::function does not promise to leave it empty, and a
    // leftover would attach to a later command.
    pendingHold() = {};
    return result;
  }
  return fail(messages::fill(messages::tr("unknown command: %1"), {word}));
}

// True for an empty line or a comment, which change nothing, and for a registered command whose
// info has the flag set. A word without registered info gives false.
bool setsUpDevice(std::string_view line) {
  std::string_view arguments;
  const std::string_view word = firstWord(line, arguments);
  if (word.empty() || word.front() == '#') return true;
  const ScriptCommandInfo* info = findScriptCommandInfo(word);
  return info && info->setsUpDevice;
}

std::string commandHelp() {
  std::string text = messages::tr("commands:");
  text += '\n';
  for (const Builtin& b : builtins) {
    text += "  ";
    text += messages::tr(b.usage);
    text += '\n';
  }
  const auto names = registeredCommandNames();
  if (!names.empty()) {
    text += messages::tr("device commands:");
    for (const auto& name : names) text += " " + name;
    text += '\n';
  }
  // A subsystem marks its usage lines for the catalogues where it registers them.
  for (const std::string& usage : registeredCommandUsages()) {
    // Held in a string of its own because lines points into it. A usage text may span several
    // lines, and each gets the same indent as the builtins.
    const std::string translated = messages::tr(usage.c_str());
    std::string_view lines = translated;
    while (!lines.empty()) {
      const auto end = lines.find('\n');
      text += "  ";
      text += lines.substr(0, end);
      text += '\n';
      if (end == std::string_view::npos) break;
      lines.remove_prefix(end + 1);
    }
  }
  const std::string& notes = scriptHelpNotes();
  if (!notes.empty()) {
    text += messages::tr(notes.c_str());
    // A missing line break is added, so the help ends in exactly one whether or not the notes
    // bring theirs; back is safe to call as notes is not empty.
    if (notes.back() != '\n') text += '\n';
  }
  return text;
}

}  // namespace platform::script

namespace platform {

// Meant to be called by a registered command while it runs, since runCommand collects the hold
// right after the command returns. A second call in the same command replaces the first, and an
// empty done amounts to no hold at all, its ms included.
void holdScriptUntil(std::function<bool()> done, int ms, std::function<std::string()> timeoutError) {
  script::pendingHold() = {std::move(done), ms, std::move(timeoutError)};
}

}  // namespace platform
