/*
 * Turns keys typed at the terminal into whole script commands through Readline's callback
 * interface. nextLine feeds Readline while input is waiting; a finished line comes back through
 * lineDone, which takes the prompt away and queues the line for nextLine to return. The callbacks
 * carry no context, so the static functions find the editor through active, which the constructor
 * sets and the destructor clears.
 */
#include "views/console/LineEditor.h"

#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <readline/history.h>
#include <readline/readline.h>

namespace views::console {
namespace {

// Readline keeps one line, one prompt and one set of callbacks for the process.
LineEditor* active = nullptr;

// The zero timeout makes this a check that never waits. Hang-up and error count as readable, so
// that Readline gets to see the end of input.
bool readable(int fd) {
  pollfd p{fd, POLLIN, 0};
  return ::poll(&p, 1, 0) > 0 && (p.revents & (POLLIN | POLLHUP | POLLERR)) != 0;
}

}  // namespace

LineEditor::LineEditor(std::FILE* out, std::string prompt, Completer completer)
    : out_(out), prompt_(std::move(prompt)), completer_(std::move(completer)) {
  active = this;
  rl_instream = stdin;
  rl_outstream = out_;
  rl_readline_name = "kestrelcallerbox";
  rl_attempted_completion_function = complete;
}

LineEditor::~LineEditor() {
  hide();
  rl_attempted_completion_function = nullptr;
  if (active == this) active = nullptr;
}

int LineEditor::descriptor() const { return ended_ ? -1 : STDIN_FILENO; }

void LineEditor::showPrompt() {
  if (installed_) {
    redisplay();
    return;
  }
  install();
}

void LineEditor::install() {
  if (ended_ || installed_) return;
  installed_ = true;
  rl_callback_handler_install(prompt_.c_str(), lineDone);
}

void LineEditor::redisplay() {
  if (!installed_) return;
  // Readline is told that the cursor stands on a fresh line, or it would redraw against a prompt
  // position that is gone.
  rl_on_new_line();
  rl_forced_update_display();
}

void LineEditor::hide() {
  if (!installed_) return;
  installed_ = false;
  rl_callback_handler_remove();
}

std::optional<std::string> LineEditor::nextLine() {
  if (lines_.empty() && !ended_) {
    // The loop has to stop at the first whole line, because lineDone has then removed the handler
    // that rl_callback_read_char needs.
    install();
    while (lines_.empty() && !ended_ && readable(STDIN_FILENO)) rl_callback_read_char();
  }
  if (lines_.empty()) return std::nullopt;
  std::string line = std::move(lines_.front());
  lines_.pop_front();
  return counted(std::move(line));
}

// A whole line (or the end of input): the prompt goes away until the command has run.
void LineEditor::lineDone(char* line) {
  LineEditor* self = active;
  if (!self) {
    std::free(line);
    return;
  }
  self->hide();
  if (!line) {
    self->ended_ = true;
    std::fputc('\n', self->out_);
    return;
  }
  if (*line) add_history(line);
  self->lines_.emplace_back(line);
  std::free(line);
}

char** LineEditor::complete(const char* text, int start, int) {
  rl_attempted_completion_over = 1;  // never file names
  if (!active || !active->completer_) return nullptr;
  active->candidates_ = active->completer_(std::string_view(rl_line_buffer, static_cast<std::size_t>(start)), text);
  if (active->candidates_.empty()) return nullptr;
  return rl_completion_matches(text, candidate);
}

char* LineEditor::candidate(const char*, int state) {
  // Readline asks with state 0 first and goes on until null; it frees each string, hence the
  // strdup.
  static std::size_t next = 0;
  if (state == 0) next = 0;
  if (!active || next >= active->candidates_.size()) return nullptr;
  return ::strdup(active->candidates_[next++].c_str());
}

}  // namespace views::console
