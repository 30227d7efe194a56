/*
 * Reads an input whole and checks it line by line. readWholeInput fills the bytes; checkInputLines
 * strips a leading byte order mark from them and refuses the first bad line, naming it in the
 * problem. inputLines does the splitting and returns views, so its lines are usable only as long
 * as the bytes stay unchanged.
 */
#include "InputLines.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "Utf8Text.h"
#include "device/files.h"
#include "messages/Messages.h"

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

}  // namespace

std::string InputProblem::text(const std::string& inputName) const {
  if (line == 0) return inputName + ": " + message;
  return messages::fill(messages::tr("%1: line %2: %3"), {inputName, std::to_string(line), message});
}

int readWholeInput(const std::string& name, std::string& bytes, InputProblem& problem) {
  std::FILE* input = stdin;
  device::FileStream opened;
  // A named file is closed by opened on every return; standard input is only borrowed and stays
  // open.
  if (name != "-") {
    opened.reset(std::fopen(name.c_str(), "rb"));
    if (!opened) {
      problem = {0, messages::fill(messages::tr("cannot be opened: %1"), {std::strerror(errno)})};
      return 0;
    }
    input = opened.get();
  }
  bytes.clear();
  char chunk[1 << 16];
  std::size_t got = 0;
  while ((got = std::fread(chunk, 1, sizeof chunk, input)) > 0) {
    if (bytes.size() + got > kLargestInput) {
      problem = {0, messages::fill(messages::tr("larger than %1 MB, no contact or directory file"), {std::to_string(kLargestInput >> 20)})};
      return 0;
    }
    bytes.append(chunk, got);
  }
  // fread gives 0 at the end and on an error alike; this tells a broken-off input from a complete
  // one.
  if (std::ferror(input)) {
    problem = {0, messages::fill(messages::tr("read error: %1"), {std::strerror(errno)})};
    return 0;
  }
  return 1;
}

int checkInputLines(std::string& bytes, bool utf8, InputProblem& problem) {
  // Erased before the lines are taken, because they point into bytes.
  if (std::string_view(bytes).substr(0, kByteOrderMark.size()) == kByteOrderMark) bytes.erase(0, kByteOrderMark.size());
  for (const InputLine& line : inputLines(bytes)) {
    if (line.text.size() > kLongestInputLine) {
      problem = {line.number, messages::fill(messages::tr("longer than %1 bytes"), {std::to_string(kLongestInputLine)})};
      return 0;
    }
    if (utf8 && !validUtf8(line.text)) {
      problem = {line.number, messages::tr("not valid UTF-8 (save the file as UTF-8)")};
      return 0;
    }
    // A zero byte is valid UTF-8, so it needs a test of its own.
    if (line.text.find('\0') != std::string_view::npos) {
      problem = {line.number, messages::tr("holds a zero byte (a UTF-16 file? save it as UTF-8)")};
      return 0;
    }
  }
  return 1;
}

std::vector<InputLine> inputLines(std::string_view bytes) {
  std::vector<InputLine> lines;
  std::uint64_t number = 0;
  while (!bytes.empty()) {
    std::size_t end = bytes.find('\n');
    std::string_view text = bytes.substr(0, end);
    if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
    lines.push_back({text, ++number});
    // A final line break starts no further line: "a\nb\n" gives two lines, as does "a\nb".
    if (end == std::string_view::npos) break;
    bytes.remove_prefix(end + 1);
  }
  return lines;
}
