/*
 * Carries one device process from its arguments to its exit code. runDevice parses the options,
 * settles the view, opens the script and makes the device folder, and only then boots, so a
 * failure in those steps needs no shutdown. runBooted then starts the view, the signal handling
 * and the script runner around the program's entry, which holds the thread until the program ends,
 * and stops them again before the device is shut down. Messages go to standard error, and each
 * early exit has its own status.
 */
#include "DeviceRun.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <system_error>

#include "CommandLine.h"
#include "EndSignals.h"
#include "device/winuser.h"
#include "messages/Messages.h"
#include "platform/Module.h"
#include "platform/RemoteWindows.h"
#include "platform/Resources.h"
#include "platform/Utf.h"
#include "script/LineInput.h"
#include "script/ScriptRunner.h"
#include "views/console/ConsoleView.h"
#include "DesktopModule.h"
#ifdef KCB_QT_VIEW
#include "views/qt/QtView.h"
#endif

namespace platform::launcher {
namespace {

std::string environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// The link names the running file even when argv0 is a bare name found through PATH; argv0 serves
// only when the link cannot be read.
std::filesystem::path ownExecutable(const char* argv0) {
  std::error_code ec;
  auto path = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::path(argv0) : path;
}

// The program's own file on the device, where an installed program lives there.
std::u16string deviceModulePath(const std::filesystem::path& program) {
  // The stem drops folder and extension: /usr/bin/caller gives \Program Files\caller\caller.exe.
  const std::u16string name = toUtf16(program.stem().string());
  return u"\\Program Files\\" + name + u"\\" + name + u".exe";
}

// Joins without quoting, so the arguments "a b" and "c" reach the program as a b c, and no
// arguments give an empty text.
std::u16string programCommandLine(const std::vector<std::string>& args) {
  std::string joined;
  for (const auto& arg : args) {
    if (!joined.empty()) joined += ' ';
    joined += arg;
  }
  return toUtf16(joined);
}

// The script's lines: a file read whole, or standard input as it comes.
std::unique_ptr<script::LineInput> scriptInput(const std::string& script, std::string& error) {
  // Standard input is wrapped rather than read to its end, since its lines may still be to come. A
  // null result means that error is set.
  if (script == "-") return std::make_unique<script::DescriptorLines>(STDIN_FILENO);
  std::ifstream file(script, std::ios::binary);
  if (!file) {
    error = messages::fill(messages::tr("cannot read the script %1"), {script});
    return nullptr;
  }
  std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  return std::make_unique<script::TextLines>(text);
}

// desktop: the desktop view's module, opened when the view is qt.
int runBooted(const std::string& name, const DeviceOptions& options, const ProgramEntry& entry,
              std::unique_ptr<script::LineInput> script, bool strict, DesktopModule* desktop) {
  // A program without resources runs with a null instance.
  HINSTANCE instance = entry.resources ? registerModule(entry.resources()) : nullptr;

  std::unique_ptr<views::console::ConsoleView> console;
  std::vector<std::unique_ptr<script::LineInput>> inputs;
  script::ScriptRunner::Hooks hooks;
  // Standard input can have one reader: when the script comes from it, the console view still
  // shows output but adds no input of its own.
  const bool scriptOnStdin = options.script == "-";
  if (script) inputs.push_back(std::move(script));
  if (options.view == "console") {
    console = std::make_unique<views::console::ConsoleView>();
    console->start();
    if (!scriptOnStdin) inputs.push_back(console->input());
    // The hooks hold a bare pointer to the console view, so the view must outlive the runner that
    // calls them.
    hooks.beforeRead = [view = console.get()] { view->beforeRead(); };
    hooks.beforeCommand = [view = console.get()](std::string_view line, bool typed) { view->beforeCommand(line, typed); };
  }
#ifdef KCB_QT_VIEW
  // Null unless the view is qt. The device is booted by now, as start requires.
  if (desktop) desktop->start();
#else
  (void)desktop;
#endif
  EndSignals signals;
  signals.start();
  std::unique_ptr<script::ScriptRunner> runner;
  // With neither a script nor console input there is no runner, and the later uses of it test for
  // null.
  if (!inputs.empty()) {
    runner = std::make_unique<script::ScriptRunner>(std::move(inputs), std::move(hooks));
    runner->setStrict(strict);
    runner->start();
  }

  // A named local, because the entry takes a writable pointer that must stay valid for the whole
  // run.
  std::u16string commandLine = programCommandLine(options.programArgs);
  int result = entry.winMain(instance, nullptr, commandLine.data(), SW_SHOW);
  // Under strict, a failed script line replaces the program's own result, even a result of 0.
  if (strict && runner && runner->lineFailed()) result = strictScriptFailed;
  // A second start hands over to the running one and ends before any line could run.
  if (runner && !options.script.empty() && !runner->commandRan() && messagesAnsweredElsewhere() > 0) {
    std::fprintf(stderr, "%s: %s\n", name.c_str(),
                 messages::fill(messages::tr("the program already runs on this device: it was brought forward, and the "
                                             "script %1 was not run"),
                                {options.script})
                     .c_str());
  }

  // The runner stops first, since its hooks call into the console view; the views go last.
  if (runner) runner->stop();
  signals.stop();
  if (console) console->stop();
#ifdef KCB_QT_VIEW
  if (desktop) desktop->stop();
#endif
  return result;
}

// Both ends must be a terminal: with output piped to a file, a console view is not chosen by
// default.
bool atTerminal() { return ::isatty(STDIN_FILENO) && ::isatty(STDOUT_FILENO); }

// With no --view: the desktop window where one can be shown and this build has it, else the
// console at a terminal; a script or unattended work runs with nothing shown.
std::string chooseView(const CommandLine& line, std::string& error) {
#ifdef KCB_QT_VIEW
  const bool desktopBuilt = true;
  const bool desktop = views::qt::displayPresent();
#else
  const bool desktopBuilt = false;
  const bool desktop = false;
#endif
  // The order decides: where a display answers, a run with a script still gets the window, and
  // only without one does the script lead to none. On an error the returned view is not used, as
  // the caller tests the error text first.
  if (!line.viewGiven) {
    if (desktopBuilt && desktop) return "qt";
    if (!line.device.script.empty() || line.unattended) return "none";
    if (atTerminal()) return "console";
    error = messages::tr("no terminal, no desktop and no --script: nothing to show the program on (--view none runs it unseen)");
    return line.device.view;
  }
  if (line.device.view != "qt") return line.device.view;
  if (!desktopBuilt) {
    error = messages::tr("--view qt: this build has no desktop window (Qt 6 Widgets was not found when it was built)");
  } else if (!desktop) {
    error = messages::tr("--view qt: no desktop to show it on (DISPLAY and WAYLAND_DISPLAY name no display that answers)");
  }
  return line.device.view;
}

// The answer to --help or --version that did not arrive (a full disk, a closed pipe) is a
// failure, not a success.
int answered(const std::string& name) {
  // The text may still sit in the buffer, so only the flush shows whether it could be written;
  // ferror catches a failure from before the flush.
  if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return 0;
  // Kept at once, because the calls below may change errno before strerror reads it.
  const int error = errno;
  messages::chooseLanguage();
  std::fprintf(stderr, "%s: %s\n", name.c_str(),
               messages::fill(messages::tr("standard output: write error: %1"), {std::strerror(error)}).c_str());
  return unwrittenAnswer;
}

}  // namespace

int runDevice(int argc, char** argv, const ProgramEntry& entry) {
  const std::string name = argc > 0 ? std::filesystem::path(argv[0]).filename().string() : "device";
  // With argc 0 both ends of the range are argv, which gives an empty list.
  std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  CommandLine line = parseCommandLine(args, environment("XDG_DATA_HOME"), environment("HOME"));
  // Answered before line.error is looked at, so help is given even beside a bad option; version
  // wins when both are asked for.
  if (line.version || line.help) {
    std::fputs((line.version ? versionText(name) : usageText(name)).c_str(), stdout);
    return answered(name);
  }
  // Before the device, whose failures quote the system's own messages in the same language and
  // whose terminal line editor reads the locale's character set.
  messages::chooseCharacterSet();
  messages::chooseLanguage();
  if (!line.error.empty()) {
    std::fprintf(stderr, "%s: %s\n%s", name.c_str(), line.error.c_str(), usageText(name).c_str());
    return badOptions;
  }
  if (!entry.winMain) return cannotStart;
  std::string viewError;
  line.device.view = chooseView(line, viewError);
  if (!viewError.empty()) {
    std::fprintf(stderr, "%s: %s\n", name.c_str(), viewError.c_str());
    return cannotStart;
  }

  std::string error;
  std::unique_ptr<script::LineInput> script;
  if (!line.device.script.empty()) {
    // Opened before the device folder is made, so an unreadable script leaves no new folder
    // behind.
    script = scriptInput(line.device.script, error);
    if (!script) {
      std::fprintf(stderr, "%s: %s\n", name.c_str(), error.c_str());
      return badOptions;
    }
  }

  std::error_code ec;
  // A folder that already exists is no error here.
  std::filesystem::create_directories(line.device.root, ec);
  if (ec) {
    std::fprintf(stderr, "%s: %s\n", name.c_str(),
                 messages::fill(messages::tr("cannot make the device folder %1: %2"), {line.device.root.string(), ec.message()})
                     .c_str());
    return cannotStart;
  }
  // Set before the desktop module is opened, whose place is worked out from this path.
  line.device.programPath = ownExecutable(argc > 0 ? argv[0] : "");
  setModuleFileName(deviceModulePath(line.device.programPath));
  std::unique_ptr<DesktopModule> desktop;
#ifdef KCB_QT_VIEW
  if (line.device.view == "qt") {
    desktop = std::make_unique<DesktopModule>();
    // Loaded before the boot, so a missing module ends the run with no device to shut down.
    if (!desktop->open(line.device.programPath, error)) {
      std::fprintf(stderr, "%s: --view qt: %s\n", name.c_str(), error.c_str());
      return 1;
    }
  }
#endif
  if (!bootDevice(line.device)) return cannotStart;
  const int result = runBooted(name, line.device, entry, std::move(script), line.strict, desktop.get());
  // By now runBooted has returned and its views, runner and signal handling are gone, so nothing
  // of theirs outlives the device.
  shutdownDevice();
  return result;
}

}  // namespace platform::launcher
