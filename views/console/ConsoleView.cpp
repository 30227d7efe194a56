#include "views/console/ConsoleView.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include "platform/Input.h"
#include "platform/Model.h"
#include "platform/Script.h"
#include "script/LineInput.h"
#include "script/ScriptCommands.h"
#include "views/console/ConsoleCompletion.h"
#include "views/console/ConsoleRender.h"
#include "views/console/LineEditor.h"

namespace views::console {
namespace {

constexpr const char* prompt = "> ";
constexpr const char* home = "\033[H";
constexpr const char* clearScreen = "\033[2J";
constexpr const char* clearLineEnd = "\033[K";
constexpr const char* clearBelow = "\033[J";

bool isTerminal(std::FILE* out) { return ::isatty(STDIN_FILENO) == 1 && ::isatty(::fileno(out)) == 1; }

ColourDepth environmentColours(std::FILE* out) {
  return colourDepth(::isatty(::fileno(out)) == 1, std::getenv("TERM"), std::getenv("COLORTERM"),
                     std::getenv("NO_COLOR"));
}

// Each line cleared to its end, so that a shorter drawing leaves nothing of the longer one.
std::string clearingLines(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += clearLineEnd;
    out += c;
  }
  return out;
}

}  // namespace

ConsoleView::ConsoleView(std::FILE* out) : ConsoleView(out, isTerminal(out), environmentColours(out)) {}

ConsoleView::ConsoleView(std::FILE* out, bool interactive, ColourDepth colours)
    : out_(out), interactive_(interactive), colours_(colours) {}

ConsoleView::~ConsoleView() { stop(); }

void ConsoleView::start() {
  if (started_) return;
  started_ = true;
  listener_ = platform::addChangeListener([this](const platform::Change&) { dirty_ = true; });
  platform::addEventSource(this);
  if (interactive_) {
    platform::script::setScriptOutput({[this](std::string_view line) { messages_.emplace_back(line); },
                                       [this](std::string_view line) { messages_.emplace_back(line); }});
  }
}

void ConsoleView::stop() {
  if (!started_) return;
  started_ = false;
  platform::removeChangeListener(listener_);
  platform::removeEventSource(this);
  if (interactive_) platform::script::setScriptOutput({});
  if (editor_) editor_->hide();
  editor_ = nullptr;
  // What the last command said stays readable after the end.
  if (interactive_ && !messages_.empty()) {
    std::string text;
    for (const std::string& m : messages_) text += m + "\n";
    print(text);
  }
}

std::unique_ptr<platform::script::LineInput> ConsoleView::input() {
  if (!interactive_) return std::make_unique<platform::script::DescriptorLines>(STDIN_FILENO);
  auto editor = std::make_unique<LineEditor>(out_, prompt, completionsFor);
  editor_ = editor.get();
  return editor;
}

void ConsoleView::print(const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), out_);
  std::fflush(out_);
}

std::string ConsoleView::windowText(int maxLines) const {
  std::vector<RenderedLine> lines = renderFrontLines(maxLines);
  WindowPaints paints;
  if (colours_ != ColourDepth::none) {
    if (auto front = frontWindow()) paints = paintsFrom(platform::queryColours(front->handle));
  }
  return paintLines(lines, paints, colours_);
}

// In place: from the top of the screen, the window, then the last command's output. The window
// fits in the rows the output and the prompt leave, so that its title stays on the screen; an
// output longer than the screen (help) is shown whole and scrolls.
void ConsoleView::draw() {
  std::string text = cleared_ ? home : std::string(home) + clearScreen;
  cleared_ = true;
  std::string below;
  for (const std::string& m : messages_) below += m + "\n";
  winsize size{};
  const int rows = ::ioctl(::fileno(out_), TIOCGWINSZ, &size) == 0 ? size.ws_row : 0;
  constexpr int fewestWindowLines = 4;
  const int room = rows > 0 ? std::max(fewestWindowLines, rows - 1 - static_cast<int>(messages_.size())) : 0;
  text += clearingLines(windowText(room) + below) + clearBelow;
  print(text);
}

void ConsoleView::beforeRead() {
  // What the start said (a new device) and how to begin stay until the first command.
  if (interactive_ && !greeted_) {
    greeted_ = true;
    messages_ = platform::startNotices();
    if (!platform::scriptStartHint().empty()) messages_.push_back(platform::scriptStartHint());
  }
  dirty_ = false;
  shown_ = renderFront();
  prompted_ = true;
  if (!interactive_) {
    print(windowText());
    return;
  }
  draw();
  if (editor_) editor_->showPrompt();
}

void ConsoleView::beforeCommand(std::string_view line, bool typedAtTerminal) {
  if (!prompted_) return;
  const bool command = platform::script::isCommandLine(line);
  const std::string shownLine = std::string(prompt) + std::string(line);
  const bool blank = line.find_first_not_of(" \t\r") == std::string_view::npos;
  if (!interactive_) {
    if (!typedAtTerminal && !blank) print(shownLine + "\n");
  } else if (command) {
    messages_.clear();
    if (!typedAtTerminal) messages_.push_back(shownLine);
  }
  // The runner reads on at once after a comment.
  if (command) prompted_ = false;
}

bool ConsoleView::dispatchReady() {
  if (!dirty_ || !prompted_) return false;
  dirty_ = false;
  std::string now = renderFront();
  if (now == shown_) return false;
  shown_ = std::move(now);
  if (!interactive_) {
    print("\n" + windowText());
    return true;
  }
  draw();
  if (editor_) editor_->redisplay();
  return true;
}

}  // namespace views::console
