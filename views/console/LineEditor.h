#pragma once
// Script commands typed at a terminal, with line editing, a history of the lines typed and
// completion. The terminal is read as it becomes readable, a key at a time, so that the GUI
// thread never blocks on it; while a command runs the prompt is away.

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "script/LineInput.h"

namespace views::console {

class LineEditor : public platform::script::LineInput {
 public:
  using Completer = std::function<std::vector<std::string>(std::string_view before, std::string_view word)>;

  // One editor at a time: the terminal has one line. Reads standard input, echoes to out.
  LineEditor(std::FILE* out, std::string prompt, Completer completer);
  ~LineEditor() override;
  LineEditor(const LineEditor&) = delete;
  LineEditor& operator=(const LineEditor&) = delete;

  std::optional<std::string> nextLine() override;
  bool ended() const override { return ended_ && lines_.empty(); }
  int descriptor() const override;
  bool typedAtTerminal() const override { return true; }

  // The prompt and the line typed so far, on the line the cursor is on.
  void showPrompt();
  // After the screen was drawn over: the prompt and the typed line again, below the drawing.
  void redisplay();
  // Takes the prompt away and gives the terminal its own settings back.
  void hide();

 private:
  // The prompt, unless it is up already.
  void install();
  static void lineDone(char* line);
  static char** complete(const char* text, int start, int end);
  static char* candidate(const char* text, int state);

  std::FILE* out_;
  std::string prompt_;
  Completer completer_;
  bool installed_ = false;
  bool ended_ = false;
  std::deque<std::string> lines_;
  std::vector<std::string> candidates_;
};

}  // namespace views::console
