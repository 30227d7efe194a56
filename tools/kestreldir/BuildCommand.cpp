#include "BuildCommand.h"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include <unistd.h>

#include "CommandLine.h"
#include "DataFolder.h"
#include "Output.h"
#include "Utf8Text.h"
#include "directory/DataFiles.h"
#include "directory/DirectoryWriter.h"
#include "messages/Messages.h"
#include "platform/Utf.h"

namespace {

using messages::fill;
using messages::tr;

constexpr char kTab = '\t';
constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";
constexpr std::uint64_t kProgressEvery = 1 << 16;
// Far beyond any line whose record fits 199 bytes; a file without line ends (a record file
// given by mistake) is refused at once instead of read whole into memory.
constexpr std::size_t kLongestLine = 1 << 14;

class Progress {
 public:
  Progress(std::uint64_t total) : total_(total), shown_(::isatty(STDERR_FILENO) == 1) {}
  ~Progress() { clear(); }

  // Before anything else is written to the terminal.
  void clear() {
    if (shown_ && drawn_) std::fputs("\r\033[K", stderr);
    drawn_ = false;
  }

  void update(std::uint64_t bytes, std::uint64_t lines) {
    if (!shown_ || lines % kProgressEvery != 0) return;
    drawn_ = true;
    if (total_ == 0) {
      std::fprintf(stderr, "\r%s", fill(tr("%1 lines"), {std::to_string(lines)}).c_str());
    } else {
      constexpr int width = 30;
      int filled = static_cast<int>(bytes * width / total_);
      if (filled > width) filled = width;
      std::fprintf(stderr, "\r[%.*s%*s] %3d%%  %s", filled, "##############################", width - filled, "",
                   static_cast<int>(bytes * 100 / total_), fill(tr("%1 lines"), {std::to_string(lines)}).c_str());
    }
    std::fflush(stderr);
  }

 private:
  std::uint64_t total_;
  bool shown_;
  bool drawn_ = false;
};

}  // namespace

int parseTsvLine(std::string_view line, TsvEntry& entry, std::string& error) {
  std::size_t first = line.find(kTab);
  std::size_t second = first == std::string_view::npos ? first : line.find(kTab, first + 1);
  if (second == std::string_view::npos || line.find(kTab, second + 1) != std::string_view::npos) {
    error = tr("expected three fields separated by tabs: local number, name, address");
    return 0;
  }
  std::string_view number = line.substr(0, first);
  const char* end = number.data() + number.size();
  auto [p, ec] = std::from_chars(number.data(), end, entry.localNumber);
  if (number.empty() || ec != std::errc() || p != end) {
    error = fill(tr("'%1' is not a local number (a 32-bit integer)"), {number});
    return 0;
  }
  if (!validUtf8(line)) {
    error = tr("not valid UTF-8");
    return 0;
  }
  entry.name = platform::toUtf16(line.substr(first + 1, second - first - 1));
  entry.address = platform::toUtf16(line.substr(second + 1));
  return 1;
}

int runBuild(const CommandLine& line, const DataFolder& folder) {
  INT areaCode = *line.area;

  std::FILE* input = stdin;
  std::string inputName = tr("standard input");
  device::FileStream opened;
  std::uint64_t total = 0;
  if (!line.arguments.empty() && line.arguments[0] != "-") {
    inputName = line.arguments[0];
    opened.reset(std::fopen(inputName.c_str(), "rb"));
    if (!opened) return reportError(fill(tr("%1: cannot be opened: %2"), {inputName, std::strerror(errno)}));
    input = opened.get();
    std::error_code ec;
    total = std::filesystem::file_size(inputName, ec);
    if (ec) total = 0;
  }

  DirectoryWriter writer(folder.engineFolder(), areaCode);
  Progress progress(total);
  auto fail = [&](const std::string& text) {
    progress.clear();
    return reportError(text);
  };
  std::string text;
  TsvEntry entry;
  std::string error;
  std::uint64_t lineNumber = 0, bytes = 0;
  for (int c = std::getc(input); c != EOF; c = std::getc(input)) {
    text.clear();
    for (; c != EOF && c != '\n' && text.size() <= kLongestLine; c = std::getc(input)) text.push_back(static_cast<char>(c));
    ++lineNumber;
    if (text.size() > kLongestLine)
      return fail(fill(tr("%1: line %2: longer than %3 bytes, no directory line"),
                       {inputName, std::to_string(lineNumber), std::to_string(kLongestLine)}));
    bytes += text.size() + 1;
    progress.update(bytes, lineNumber);
    if (!text.empty() && text.back() == '\r') text.pop_back();
    // Editors may open a UTF-8 file with a byte-order mark.
    if (lineNumber == 1 && text.rfind(kByteOrderMark, 0) == 0) text.erase(0, sizeof kByteOrderMark - 1);
    if (text.empty()) continue;
    if (!parseTsvLine(text, entry, error)) return fail(fill(tr("%1: line %2: %3"), {inputName, std::to_string(lineNumber), error}));
    if (!writer.add(entry.localNumber, entry.name, entry.address, lineNumber))
      return fail(inputName + ": " + writer.error().message());
    if (c == EOF) break;
  }
  if (std::ferror(input)) return fail(fill(tr("%1: read error: %2"), {inputName, std::strerror(errno)}));
  progress.clear();
  if (writer.count() == 0 && !line.allowEmpty)
    return reportError(fill(tr("%1: no subscriber; the area %2 stays as it is (give --allow-empty to empty it)"),
                            {inputName, areaCodeText(areaCode)}));
  if (!writer.commit()) {
    const DirectoryWriterError& e = writer.error();
    bool aboutInput = e.kind != DirectoryWriterError::Kind::file && e.kind != DirectoryWriterError::Kind::pathTooLong &&
                      e.kind != DirectoryWriterError::Kind::lock;
    return reportError(aboutInput ? inputName + ": " + e.message() : e.message());
  }
  std::size_t written = writer.count();
  writeOut(fill(written == 1 ? tr("area %1: %2 subscriber written to %3 and .vns") : tr("area %1: %2 subscribers written to %3 and .vns"),
                {areaCodeText(areaCode), std::to_string(written), folder.displayName(indexFilePath(folder.engineFolder(), areaCode))}) +
           "\n");
  return exitSuccess;
}
