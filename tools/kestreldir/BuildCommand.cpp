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
#include "platform/Utf.h"

namespace {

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
      std::fprintf(stderr, "\r%llu lines", static_cast<unsigned long long>(lines));
    } else {
      constexpr int width = 30;
      int filled = static_cast<int>(bytes * width / total_);
      if (filled > width) filled = width;
      std::fprintf(stderr, "\r[%.*s%*s] %3d%%  %llu lines", filled, "##############################", width - filled,
                   "", static_cast<int>(bytes * 100 / total_), static_cast<unsigned long long>(lines));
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
    error = "expected three fields separated by tabs: local number, name, address";
    return 0;
  }
  std::string_view number = line.substr(0, first);
  const char* end = number.data() + number.size();
  auto [p, ec] = std::from_chars(number.data(), end, entry.localNumber);
  if (number.empty() || ec != std::errc() || p != end) {
    error = "'" + std::string(number) + "' is not a local number (a 32-bit integer)";
    return 0;
  }
  if (!validUtf8(line)) {
    error = "not valid UTF-8";
    return 0;
  }
  entry.name = platform::toUtf16(line.substr(first + 1, second - first - 1));
  entry.address = platform::toUtf16(line.substr(second + 1));
  return 1;
}

int runBuild(const CommandLine& line, const DataFolder& folder) {
  INT areaCode = *line.area;

  std::FILE* input = stdin;
  std::string inputName = "standard input";
  device::FileStream opened;
  std::uint64_t total = 0;
  if (!line.arguments.empty() && line.arguments[0] != "-") {
    inputName = line.arguments[0];
    opened.reset(std::fopen(inputName.c_str(), "rb"));
    if (!opened) return reportError(inputName + ": cannot be opened: " + std::strerror(errno));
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
  // A writer's error about a line names the input; one about a data file names that file.
  auto writerFailure = [&] {
    const DirectoryWriterError& e = writer.error();
    bool aboutInput = e.kind != DirectoryWriterError::Kind::file && e.kind != DirectoryWriterError::Kind::pathTooLong &&
                      e.kind != DirectoryWriterError::Kind::lock;
    return fail(aboutInput ? inputName + ": " + e.message() : e.message());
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
      return fail(inputName + ": line " + std::to_string(lineNumber) + ": longer than " + std::to_string(kLongestLine) +
                  " bytes, no directory line");
    bytes += text.size() + 1;
    progress.update(bytes, lineNumber);
    if (!text.empty() && text.back() == '\r') text.pop_back();
    // Editors may open a UTF-8 file with a byte-order mark.
    if (lineNumber == 1 && text.rfind(kByteOrderMark, 0) == 0) text.erase(0, sizeof kByteOrderMark - 1);
    if (text.empty()) continue;
    if (!parseTsvLine(text, entry, error)) return fail(inputName + ": line " + std::to_string(lineNumber) + ": " + error);
    if (!writer.add(entry.localNumber, entry.name, entry.address, lineNumber)) return writerFailure();
    if (c == EOF) break;
  }
  if (std::ferror(input)) return fail(inputName + ": read error: " + std::strerror(errno));
  progress.clear();
  if (writer.count() == 0 && !line.allowEmpty)
    return reportError(inputName + ": no subscriber; the area " + areaCodeText(areaCode) +
                       " stays as it is (give --allow-empty to empty it)");
  if (!writer.commit()) return writerFailure();
  std::size_t written = writer.count();
  writeOut("area " + areaCodeText(areaCode) + ": " + std::to_string(written) +
           (written == 1 ? " subscriber" : " subscribers") + " written to " +
           folder.displayName(indexFilePath(folder.engineFolder(), areaCode)) + " and .vns\n");
  return exitSuccess;
}
