#pragma once
// Where script lines come from: a text known in advance, or a descriptor (standard input, a
// terminal) read without blocking the GUI thread.

#include <deque>
#include <optional>
#include <string>
#include <string_view>

namespace platform::script {

// The longest script line, in bytes. A longer one is given cut to one byte more, which the
// runner refuses, so that a line without end never fills the memory.
inline constexpr std::size_t longestScriptLine = 65536;

class LineInput {
 public:
  virtual ~LineInput() = default;
  // The next whole line, if one is ready now.
  virtual std::optional<std::string> nextLine() = 0;
  // No line will ever come again.
  virtual bool ended() const = 0;
  // A descriptor to wait on while no line is ready, or -1.
  virtual int descriptor() const { return -1; }
  // Lines are typed by a person at a terminal, which shows them as they are typed.
  virtual bool typedAtTerminal() const { return false; }
  // Blocks until a whole line is ready or the input has ended, where waiting cannot hang on
  // a person (a terminal is not waited for).
  virtual void waitForLine() {}
  // The number of the line nextLine gave last, from 1.
  int lineNumber() const { return lineNumber_; }

 protected:
  std::optional<std::string> counted(std::optional<std::string> line) {
    if (line) ++lineNumber_;
    return line;
  }

 private:
  int lineNumber_ = 0;
};

class TextLines : public LineInput {
 public:
  explicit TextLines(std::string_view text);
  std::optional<std::string> nextLine() override;
  bool ended() const override { return lines_.empty(); }

 private:
  std::deque<std::string> lines_;
};

// Reads what the descriptor has whenever it is readable; not owned.
class DescriptorLines : public LineInput {
 public:
  explicit DescriptorLines(int fd);
  std::optional<std::string> nextLine() override;
  bool ended() const override { return eof_ && buffer_.empty(); }
  int descriptor() const override { return eof_ ? -1 : fd_; }
  bool typedAtTerminal() const override { return terminal_; }
  void waitForLine() override;

 private:
  void readAvailable();
  void append(std::string_view data);
  int fd_;
  bool terminal_;
  bool eof_ = false;
  bool skipping_ = false;    // the rest of a line cut at its limit
  std::size_t openLine_ = 0;  // where the line not yet ended starts in buffer_: 0 when no line is whole
  std::string buffer_;
};

}  // namespace platform::script
