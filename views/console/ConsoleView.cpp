#include "views/console/ConsoleView.h"

#include <unistd.h>

#include "platform/Model.h"
#include "script/LineInput.h"
#include "script/ScriptCommands.h"
#include "views/console/ConsoleRender.h"

namespace views::console {
namespace {

constexpr const char* prompt = "> ";

}  // namespace

ConsoleView::ConsoleView(std::FILE* out) : out_(out) {}

ConsoleView::~ConsoleView() { stop(); }

void ConsoleView::start() {
  if (started_) return;
  started_ = true;
  listener_ = platform::addChangeListener([this](const platform::Change&) { dirty_ = true; });
  platform::addEventSource(this);
}

void ConsoleView::stop() {
  if (!started_) return;
  started_ = false;
  platform::removeChangeListener(listener_);
  platform::removeEventSource(this);
}

std::unique_ptr<platform::script::LineInput> ConsoleView::terminalInput() {
  return std::make_unique<platform::script::DescriptorLines>(STDIN_FILENO);
}

void ConsoleView::print(const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), out_);
  std::fflush(out_);
}

void ConsoleView::beforeRead() {
  dirty_ = false;
  shown_ = renderFront();
  print(shown_);
  print(prompt);
  prompted_ = true;
}

void ConsoleView::beforeCommand(std::string_view line, bool typedAtTerminal) {
  if (!prompted_) return;
  if (!typedAtTerminal) print(std::string(line) + "\n");
  // The runner reads on at once after a comment.
  if (platform::script::isCommandLine(line)) {
    prompted_ = false;
  } else {
    print(prompt);
  }
}

bool ConsoleView::dispatchReady() {
  if (!dirty_ || !prompted_) return false;
  dirty_ = false;
  std::string now = renderFront();
  if (now == shown_) return false;
  shown_ = std::move(now);
  print("\n" + shown_);
  print(prompt);
  return true;
}

}  // namespace views::console
