#pragma once
// The console view. On a terminal it draws the window in front in place at the top of the
// screen, in the theme's colours where the terminal has colour, with the output of the last
// command below it and a prompt with line editing, history and completion. Fed from a file or
// a pipe it prints each line after "> " as it runs and the window after every command, and no
// prompt that waits. While it waits,
// a change of what is shown draws the window again. It observes the model and keeps nothing
// the program could read.

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/EventSource.h"
#include "views/console/TerminalColours.h"

namespace platform::script {
class LineInput;
}

namespace views::console {

class LineEditor;

class ConsoleView : public platform::EventSource {
 public:
  // interactive: a person at a terminal (standard input and out both terminals).
  explicit ConsoleView(std::FILE* out = stdout);
  ConsoleView(std::FILE* out, bool interactive, ColourDepth colours);
  ~ConsoleView() override;
  ConsoleView(const ConsoleView&) = delete;
  ConsoleView& operator=(const ConsoleView&) = delete;

  // Listens to the model and joins the pump; the device must be booted.
  void start();
  void stop();

  // The command source: the line editor on a terminal, else standard input as it comes. The
  // view must outlive it.
  std::unique_ptr<platform::script::LineInput> input();
  // For the script runner: draws the window in front (and the prompt on a terminal).
  void beforeRead();
  // For the script runner: a line starts. After a command nothing is drawn until the runner
  // asks for the next line; a comment draws nothing. A line that no one typed here (a
  // script's) is shown after a prompt, as if typed.
  void beforeCommand(std::string_view line, bool typedAtTerminal);

  bool dispatchReady() override;

 private:
  void print(const std::string& text);
  void draw();
  // maxLines above 0: the window cut to that many lines.
  std::string windowText(int maxLines = 0) const;

  std::FILE* out_;
  bool interactive_;
  ColourDepth colours_;
  int listener_ = -1;
  bool started_ = false;
  bool dirty_ = false;
  bool prompted_ = false;
  bool cleared_ = false;
  bool greeted_ = false;
  std::string shown_;
  std::vector<std::string> messages_;  // the last command's output, shown below the window
  LineEditor* editor_ = nullptr;
};

}  // namespace views::console
