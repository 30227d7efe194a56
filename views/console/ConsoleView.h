#pragma once
// The console view: after every command it prints the window in front and a prompt, and
// reads the next command from the terminal (the script language). While it waits, a change
// of what is shown prints the window again. It observes the model and keeps nothing the
// program could read.

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "platform/EventSource.h"

namespace platform::script {
class LineInput;
}

namespace views::console {

class ConsoleView : public platform::EventSource {
 public:
  explicit ConsoleView(std::FILE* out = stdout);
  ~ConsoleView() override;
  ConsoleView(const ConsoleView&) = delete;
  ConsoleView& operator=(const ConsoleView&) = delete;

  // Listens to the model and joins the pump; the device must be booted.
  void start();
  void stop();

  // The command source: the terminal.
  static std::unique_ptr<platform::script::LineInput> terminalInput();
  // For the script runner: draws the window in front and the prompt.
  void beforeRead();
  // For the script runner: a line starts; after a command nothing is drawn until the runner
  // asks for the next, after a comment the prompt comes again. A line that no one typed here
  // (a script's) is shown after the prompt, as if typed.
  void beforeCommand(std::string_view line, bool typedAtTerminal);

  bool dispatchReady() override;

 private:
  void print(const std::string& text);

  std::FILE* out_;
  int listener_ = -1;
  bool started_ = false;
  bool dirty_ = false;
  bool prompted_ = false;
  std::string shown_;
};

}  // namespace views::console
