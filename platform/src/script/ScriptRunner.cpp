#include "script/ScriptRunner.h"

#include "core/MessageBoxes.h"
#include "core/WindowManager.h"
#include "device/winuser.h"
#include "messages/Messages.h"
#include "platform/Input.h"
#include "script/ScriptCommands.h"

namespace platform::script {
namespace {

void printError(const std::string& error) { writeError("script: " + error); }

// What of a line or an error a report shows: a line of megabytes is named, not echoed.
constexpr std::size_t excerptBytes = 40;
constexpr std::size_t errorBytes = 200;

std::string shortened(std::string_view text, std::size_t bytes) {
  std::string out;
  for (char c : text.substr(0, bytes)) out.push_back(static_cast<unsigned char>(c) < 0x20 ? ' ' : c);
  if (text.size() <= bytes) return out;
  // Not inside a UTF-8 sequence.
  while (!out.empty() && (static_cast<unsigned char>(out.back()) & 0xC0) == 0x80) out.pop_back();
  if (!out.empty() && static_cast<unsigned char>(out.back()) >= 0xC0) out.pop_back();
  return out + "...";
}

// In double quotes, with quotes and backslashes escaped, so that where it ends is plain.
std::string quoted(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out.push_back('\\');
    out.push_back(c);
  }
  return out + "\"";
}

// The program's window to ask at the end: the front dialog, else the frontmost one even when
// hidden (a program sitting in the tray has none shown).
HWND closingTarget() {
  HWND hidden = nullptr;
  for (HWND h : core::topLevelWindows()) {
    auto w = core::findWindow(h);
    if (!w || w->destroying || w->kind != core::WindowKind::dialog) continue;
    if (w->visible) return h;
    if (!hidden) hidden = h;
  }
  return hidden;
}

// Rounds of closing after which the runner gives up on windows and asks the loops to end.
constexpr int closeRoundsBeforeQuit = 64;

}  // namespace

ScriptRunner::ScriptRunner(std::vector<std::unique_ptr<LineInput>> inputs, Hooks hooks)
    : inputs_(std::move(inputs)), hooks_(std::move(hooks)) {}

ScriptRunner::~ScriptRunner() { stop(); }

void ScriptRunner::start() {
  if (started_) return;
  started_ = true;
  runSetUpLines();
  addEventSource(this);
}

void ScriptRunner::runSetUpLines() {
  while (LineInput* input = currentInput()) {
    if (strict_ && lineFailed_) return;
    input->waitForLine();
    std::optional<std::string> line = input->nextLine();
    if (!line) {
      if (input->ended()) continue;
      return;
    }
    if (!setsUpDevice(*line)) {
      heldLine_ = std::move(line);
      heldNumber_ = input->lineNumber();
      return;
    }
    runLine(*line, input->lineNumber());
  }
}

void ScriptRunner::runLine(std::string_view line, int number) {
  if (strict_ && lineFailed_) return;
  CommandResult result;
  if (line.size() > longestScriptLine) {
    result.error = messages::fill(messages::tr("longer than %1 bytes; not run"), {std::to_string(longestScriptLine)});
  } else {
    result = runCommand(line);
  }
  auto report = [number, excerpt = quoted(shortened(line, excerptBytes))](std::string_view error) {
    return messages::fill(messages::tr("line %1 (%2): %3"), {std::to_string(number), excerpt, shortened(error, errorBytes)});
  };
  if (!result.error.empty()) {
    lineFailed_ = true;
    printError(report(result.error));
  }
  if (result.sleepMs) sleepUntil_ = Clock::now() + std::chrono::milliseconds(*result.sleepMs);
  if (result.until) {
    until_ = std::move(result.until);
    untilError_ = [report, error = std::move(result.untilError)] { return report(error ? error() : std::string()); };
  }
}

void ScriptRunner::stop() {
  if (!started_) return;
  started_ = false;
  removeEventSource(this);
}

LineInput* ScriptRunner::currentInput() const {
  for (const auto& input : inputs_) {
    if (!input->ended()) return input.get();
  }
  return nullptr;
}

bool ScriptRunner::inputEnded() const {
  if (strict_ && lineFailed_) return true;
  return !heldLine_ && currentInput() == nullptr;
}

int ScriptRunner::descriptor() const {
  if (sleepUntil_ || inputEnded()) return -1;
  if (heldLine_) return -1;
  LineInput* input = currentInput();
  return input ? input->descriptor() : -1;
}

int ScriptRunner::timeoutMs() const {
  if (!sleepUntil_) return -1;
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*sleepUntil_ - Clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

bool ScriptRunner::dispatchReady() {
  if (until_) {
    // Asked after every round in which the device dispatched something, and at the deadline.
    const bool done = until_();
    if (!done && Clock::now() < *sleepUntil_) return false;
    if (!done) {
      lineFailed_ = true;
      printError(untilError_());
    }
    until_ = nullptr;
    sleepUntil_.reset();
  }
  if (sleepUntil_) {
    if (Clock::now() < *sleepUntil_) return false;
    sleepUntil_.reset();
  }
  if (!inputEnded()) return runNextLine();
  return closeFront();
}

bool ScriptRunner::runNextLine() {
  if (readPending_) {
    readPending_ = false;
    if (hooks_.beforeRead) hooks_.beforeRead();
  }
  std::optional<std::string> line = std::move(heldLine_);
  int number = heldNumber_;
  heldLine_.reset();
  bool typed = false;
  if (!line) {
    LineInput* input = currentInput();
    line = input->nextLine();
    if (!line) return input->ended();
    number = input->lineNumber();
    typed = input->typedAtTerminal();
  }
  if (hooks_.beforeCommand) hooks_.beforeCommand(*line, typed);
  // A comment changes nothing on the screen: no need to show it again.
  if (!isCommandLine(*line)) return true;
  readPending_ = true;
  commandRan_ = true;
  // The command may run nested loops that come back here for the following lines.
  runLine(*line, number);
  return true;
}

bool ScriptRunner::closeFront() {
  if (quitPosted_) return false;
  if (++closeRounds_ > closeRoundsBeforeQuit) {
    printError(messages::tr("the program does not end; asking it to quit"));
    quitPosted_ = true;
    PostQuitMessage(1);
    return true;
  }
  if (core::messageBoxUp()) {
    // A box that comes back as often as it is closed (a retry offered again and again) is
    // answered OK after a while, which is how a person would end it.
    const std::string error = closeRounds_ > closeRoundsBeforeQuit / 2 ? input::answer(IDOK) : input::close();
    if (!error.empty()) printError(error);
    return true;
  }
  HWND target = closingTarget();
  if (!target) {
    quitPosted_ = true;
    PostQuitMessage(0);
    return true;
  }
  if (target == closeTarget_) {
    ++closeAttempts_;
  } else {
    closeTarget_ = target;
    closeAttempts_ = 1;
  }
  if (closeAttempts_ > closeAttemptsPerWindow) {
    printError(messages::fill(messages::tr("window %1 does not close; destroying it"),
                              {std::to_string(reinterpret_cast<std::uintptr_t>(target))}));
    DestroyWindow(target);
    return true;
  }
  SendMessage(target, WM_CLOSE, 0, 0);
  return true;
}

}  // namespace platform::script
