#pragma once
// Input files read whole and within bounds, so that a file is refused, with the line at
// fault, before anything is written.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// What a reader refuses: the line it stops at (0: the input as a whole) and why.
struct InputProblem {
  std::uint64_t line = 0;
  std::string message;
  // "FILE: line N: message"
  std::string text(const std::string& inputName) const;
};

// Far beyond any contact's or directory line's; short of a file without line ends.
inline constexpr std::size_t kLongestInputLine = 1 << 20;
inline constexpr std::size_t kLargestInput = std::size_t{64} << 20;

// A file ("-": standard input) whole; one above kLargestInput is refused. 1, or 0.
int readWholeInput(const std::string& name, std::string& bytes, InputProblem& problem);

// Drops a leading byte-order mark and checks every physical line (LF or CRLF ends, mixed
// as they come): none longer than kLongestInputLine and, with utf8, each valid UTF-8. 1, or
// 0 naming the first line at fault.
int checkInputLines(std::string& bytes, bool utf8, InputProblem& problem);

// The lines of bytes without their line ends (LF, and a CR before it), numbered from 1.
struct InputLine {
  std::string_view text;
  std::uint64_t number;
};
std::vector<InputLine> inputLines(std::string_view bytes);
