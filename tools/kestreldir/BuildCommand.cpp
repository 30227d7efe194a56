/*
 * Replaces one area's directory files with entries read from TSV lines or CSV records. Input
 * numbers are checked against the area, the entries go to a DirectoryWriter, and a map from number
 * to input line catches repeats and later tells a merge which present entries the input replaces.
 * The steps depend on their order: prepare the writer, read the input, add the kept entries,
 * refuse an empty result or end a dry run, keep the backup, and commit last. A failure at one step
 * returns before the next one starts.
 */
#include "BuildCommand.h"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <map>
#include <system_error>

#include <unistd.h>

#include "CommandLine.h"
#include "DataFolder.h"
#include "Output.h"
#include "Utf8Text.h"
#include "CsvContacts.h"
#include "CsvReader.h"
#include "InputLines.h"
#include "directory/AreaBackup.h"
#include "directory/AreaFiles.h"
#include "directory/DataFiles.h"
#include "directory/DirectoryRecord.h"
#include "directory/DirectoryWriter.h"
#include "directory/IndexFile.h"
#include "directory/NumberParser.h"
#include "directory/RecordKey.h"
#include "messages/Messages.h"
#include "platform/Utf.h"

namespace {

using messages::fill;
using messages::tr;

constexpr char kTab = '\t';
constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";
// Lines between two redraws: an input shorter than 65536 lines shows no progress at all.
constexpr std::uint64_t kProgressEvery = 1 << 16;
// Far beyond any line whose record fits 199 bytes; a file without line ends (a record file
// given by mistake) is refused at once instead of read whole into memory.
constexpr std::size_t kLongestLine = 1 << 14;

// A progress line on standard error, redrawn in place, and drawn only where standard error is a
// terminal. The destructor wipes it, so an early return from the build leaves no half-finished bar
// on the screen.
class Progress {
 public:
  Progress(std::uint64_t total) : total_(total), shown_(::isatty(STDERR_FILENO) == 1) {}
  ~Progress() { clear(); }

  // Before anything else is written to the terminal.
  void clear() {
    // Back to the first column and erase to the end of the line, so that the next message starts
    // on an empty line.
    if (shown_ && drawn_) std::fputs("\r\033[K", stderr);
    drawn_ = false;
  }

  void update(std::uint64_t bytes, std::uint64_t lines) {
    if (!shown_ || lines % kProgressEvery != 0) return;
    drawn_ = true;
    // A total of 0 means the size is not known, as for standard input; just the line count is
    // shown, and the divisions below are never reached with 0.
    if (total_ == 0) {
      std::fprintf(stderr, "\r%s", fill(tr("%1 lines"), {std::to_string(lines)}).c_str());
    } else {
      constexpr int width = 30;
      // Half of the bytes read gives 15 of the 30 signs. The cap is needed because the caller
      // counts a line end for every line, so a last line without one takes bytes past total.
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

// The first character decides the reading: 0 or + means a full number, whatever else a local one.
// A local number therefore cannot be written with a leading zero, and a lone 0 is refused too.
int parseNumberField(std::string_view number, INT areaCode, std::int32_t& localNumber, std::string& error) {
  if (!number.empty() && (number[0] == '0' || number[0] == '+')) {
    std::u16string wide = platform::toUtf16(number);
    INT code = 0, local = 0;
    // Only digits and plus signs get as far as parseNumber, so a full number written with spaces
    // or dots is refused here.
    bool digits = number.find_first_not_of("+0123456789", 0) == std::string_view::npos && number.size() > 1;
    if (!digits || parseNumber(wide.c_str(), code, local) < 0) {
      error = fill(tr("'%1' is neither a local number nor a full number with a known area code"), {number});
      return 0;
    }
    if (code != areaCode) {
      error = fill(tr("'%1' is a number of area %2, not of %3"), {number, areaCodeText(code), areaCodeText(areaCode)});
      return 0;
    }
    localNumber = local;
    return 1;
  }
  const char* end = number.data() + number.size();
  // The field must be used up to its end: 123x stops at the x and is refused, and 3000000000 is
  // refused because it overflows 32 bits. A minus sign is accepted. localNumber may already be
  // changed when 0 is returned, as 123x leaves 123 in it.
  auto [p, ec] = std::from_chars(number.data(), end, localNumber);
  if (number.empty() || ec != std::errc() || p != end) {
    error = fill(tr("'%1' is not a local number (a 32-bit integer)"), {number});
    return 0;
  }
  return 1;
}

int parseTsvLine(std::string_view line, INT areaCode, TsvEntry& entry, std::string& error) {
  // A missing first tab is carried over into second, so one test covers both no tab and a single
  // tab; a third tab is refused as well. For "5551234 TAB Ann TAB Hue" first is 7 and second is
  // 11, which makes the name the 3 bytes from position 8.
  std::size_t first = line.find(kTab);
  std::size_t second = first == std::string_view::npos ? first : line.find(kTab, first + 1);
  if (second == std::string_view::npos || line.find(kTab, second + 1) != std::string_view::npos) {
    error = tr("expected three fields separated by tabs: local number, name, address");
    return 0;
  }
  if (!parseNumberField(line.substr(0, first), areaCode, entry.localNumber, error)) return 0;
  // Has to come before the conversions below, which would put replacement characters in place of
  // broken bytes and store them in the directory.
  if (!validUtf8(line)) {
    error = tr("not valid UTF-8");
    return 0;
  }
  entry.name = platform::toUtf16(line.substr(first + 1, second - first - 1));
  entry.address = platform::toUtf16(line.substr(second + 1));
  return 1;
}

namespace {

// What the build does with the area's present entries.
struct BuildCounts {
  INT before = 0;           // entries of the present index
  std::size_t kept = 0;     // --merge: present entries that stay
  std::size_t replaced = 0; // --merge: present entries that the input replaces
};

// Just the two spellings in one case count: a file ending in .Csv is read as TSV unless the format
// is given.
bool endsWithCsv(const std::string& name) {
  return name.size() >= 4 &&
         (name.compare(name.size() - 4, 4, ".csv") == 0 || name.compare(name.size() - 4, 4, ".CSV") == 0);
}

// A number the input gives a second time, as the writer names it (also in a dry run, which
// never reaches the writer's check); empty the first time.
std::string givenTwice(std::map<std::int32_t, std::uint64_t>& numbers, std::int32_t localNumber, std::uint64_t line) {
  auto [at, first] = numbers.emplace(localNumber, line);
  if (first) return {};
  DirectoryWriterError e;
  e.kind = DirectoryWriterError::Kind::duplicateNumber;
  e.line = line;
  e.firstLine = at->second;
  e.localNumber = localNumber;
  return e.message();
}

// CSV with a header row naming the number, name and address columns, read whole.
int addCsvInput(const std::string& source, const std::string& inputName, INT areaCode, DirectoryWriter& writer,
                std::map<std::int32_t, std::uint64_t>& numbers, std::string& error) {
  std::string bytes;
  InputProblem problem;
  std::vector<CsvRecord> records;
  // Each step needs the one before it, and the chain stops at the first that fails, whose reason
  // is then in problem.
  if (!readWholeInput(source, bytes, problem) || !checkInputLines(bytes, true, problem) ||
      !readCsvRecords(bytes, csvDelimiter(bytes), records, problem)) {
    error = problem.text(inputName);
    return 0;
  }
  // Not an error here: the caller finds that nothing was given and decides by --allow-empty.
  if (records.empty()) return 1;
  int number = -1, name = -1, address = -1;
  // The first column of a kind wins and later ones are ignored; for the address, that is whichever
  // of address and street comes first.
  for (std::size_t k = 0; k < records[0].fields.size(); ++k) {
    ContactColumn c = contactColumn(records[0].fields[k]);
    int column = static_cast<int>(k);
    if (c == ContactColumn::phone && number < 0) number = column;
    if (c == ContactColumn::name && name < 0) name = column;
    if ((c == ContactColumn::address || c == ContactColumn::street) && address < 0) address = column;
  }
  // The address column may be absent: its index stays -1 and every entry gets an empty address.
  if (number < 0 || name < 0) {
    error = fill(tr("%1: line %2: the header row names no number column and name column (such as Number,Name,Address)"),
                 {inputName, std::to_string(records[0].line)});
    return 0;
  }
  for (std::size_t r = 1; r < records.size(); ++r) {
    const CsvRecord& record = records[r];
    // A row shorter than the header gives empty text for its absent cells. An empty name or
    // address is passed on to the writer, but an empty number is refused by parseNumberField and
    // ends the build.
    auto field = [&](int k) {
      return k >= 0 && static_cast<std::size_t>(k) < record.fields.size() ? record.fields[k] : std::string();
    };
    std::int32_t local = 0;
    std::string why;
    if (!parseNumberField(field(number), areaCode, local, why)) {
      error = fill(tr("%1: line %2: %3"), {inputName, std::to_string(record.line), why});
      return 0;
    }
    if (!writer.add(local, platform::toUtf16(field(name)), platform::toUtf16(field(address)), record.line)) {
      error = inputName + ": " + writer.error().message();
      return 0;
    }
    if (std::string twice = givenTwice(numbers, local, record.line); !twice.empty()) {
      error = inputName + ": " + twice;
      return 0;
    }
  }
  return 1;
}

// --merge: the present entries whose numbers the input does not give, byte for byte.
int addKeptEntries(const DataFolder& folder, INT areaCode, DirectoryWriter& writer,
                   const std::map<std::int32_t, std::uint64_t>& numbers, BuildCounts& counts, std::string& error) {
  device::FileStream index, records;
  if (!openAreaFiles(folder.engineFolder(), areaCode, index, records)) return 1;
  RecordKey key = RecordKey::load(folder.engineFolder());
  INT count = IndexFile::entryCount(index.get());
  for (INT i = 0; i < count; ++i) {
    IndexEntry entry{};
    BYTE buffer[recordBufferSize] = {};
    // Read before the number is looked up, so a damaged entry stops the merge even where the input
    // would have replaced it.
    if (!IndexFile::readEntry(index.get(), i, entry) || !readDirectoryRecord(records.get(), entry, buffer)) {
      error = folder.damagedEntryText(recordFilePath(folder.engineFolder(), areaCode), i, entry) +
              tr("; a merge would lose it (dump the area, mend it and build without --merge)");
      return 0;
    }
    if (numbers.count(entry.localNumber)) {
      ++counts.replaced;
      continue;
    }
    // Deciphered in place, then handed over whole without being split into name and address.
    key.decipher(buffer, static_cast<int>(entry.length));
    if (!writer.addRecord(entry.localNumber, std::string_view(reinterpret_cast<const char*>(buffer), entry.length))) {
      error = fill(tr("%1: entry %2: %3"), {folder.displayName(recordFilePath(folder.engineFolder(), areaCode)),
                                            std::to_string(i), writer.error().message()});
      return 0;
    }
    ++counts.kept;
  }
  return 1;
}

std::string entriesText(std::size_t n) { return fill(n == 1 ? tr("%1 entry") : tr("%1 entries"), {std::to_string(n)}); }

}  // namespace

int runBuild(const CommandLine& line, const DataFolder& folder) {
  // The caller must have made sure that an area was given.
  INT areaCode = *line.area;

  std::FILE* input = stdin;
  const std::string source = line.arguments.empty() ? "-" : line.arguments[0];
  std::string inputName = tr("standard input");
  device::FileStream opened;
  std::uint64_t total = 0;
  // A given format wins over the file name. Standard input, named "-", has no ending to go by and
  // is read as TSV unless CSV is asked for.
  const bool csv = line.format == ContactFormat::csv || (line.format == ContactFormat::none && endsWithCsv(source));
  if (source != "-") {
    inputName = source;
    // addCsvInput reads the source by itself, so a CSV file is not opened here.
    if (!csv) {
      opened.reset(std::fopen(inputName.c_str(), "rb"));
      if (!opened) return reportError(fill(tr("%1: cannot be opened: %2"), {inputName, std::strerror(errno)}));
      input = opened.get();
    }
    // The size serves the progress bar alone; failing to get it costs the bar, not the build.
    std::error_code ec;
    total = std::filesystem::file_size(inputName, ec);
    if (ec) total = 0;
  }

  DirectoryWriter writer(folder.engineFolder(), areaCode);
  // The present pair is read (counted, merged, kept as the backup) whole, under the lock.
  if (!writer.prepare()) return reportError(writer.error().message());
  BuildCounts counts;
  {
    INT entries = 0;
    // Stays 0 when the area has no data, and then the closing message mentions no backup.
    if (folder.areaData(areaCode, entries)) counts.before = entries;
  }
  std::map<std::int32_t, std::uint64_t> numbers;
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
  if (csv) {
    if (!addCsvInput(source, inputName, areaCode, writer, numbers, error)) return fail(error);
  } else {
    std::uint64_t lineNumber = 0, bytes = 0;
    // The character that starts a line is read before the line is counted, so a line end at the
    // very end of the input does not add an empty last line.
    for (int c = std::getc(input); c != EOF; c = std::getc(input)) {
      text.clear();
      // Collects at most 16385 bytes, one over the limit, which is enough to tell that the line is
      // too long.
      for (; c != EOF && c != '\n' && text.size() <= kLongestLine; c = std::getc(input)) text.push_back(static_cast<char>(c));
      ++lineNumber;
      if (text.size() > kLongestLine)
        return fail(fill(tr("%1: line %2: longer than %3 bytes, no directory line"),
                         {inputName, std::to_string(lineNumber), std::to_string(kLongestLine)}));
      bytes += text.size() + 1;
      progress.update(bytes, lineNumber);
      // Carriage return and byte-order mark go before the test for emptiness, so a line holding
      // nothing else is skipped. Skipped lines have been counted already, which keeps the reported
      // line numbers those of the file.
      if (!text.empty() && text.back() == '\r') text.pop_back();
      // Editors may open a UTF-8 file with a byte-order mark.
      if (lineNumber == 1 && text.rfind(kByteOrderMark, 0) == 0) text.erase(0, sizeof kByteOrderMark - 1);
      if (text.empty()) continue;
      if (!parseTsvLine(text, areaCode, entry, error))
        return fail(fill(tr("%1: line %2: %3"), {inputName, std::to_string(lineNumber), error}));
      if (!writer.add(entry.localNumber, entry.name, entry.address, lineNumber)) return writerFailure();
      if (std::string twice = givenTwice(numbers, entry.localNumber, lineNumber); !twice.empty())
        return fail(inputName + ": " + twice);
      // The last line had no line end; leave instead of reading again past the end.
      if (c == EOF) break;
    }
    // getc returns EOF for a failed read as well. Without this check an input cut short would pass
    // for a complete one and replace the area.
    if (std::ferror(input)) return fail(fill(tr("%1: read error: %2"), {inputName, std::strerror(errno)}));
  }
  progress.clear();
  // Taken before the kept entries are added, as the writer's count covers both afterwards.
  const std::size_t given = writer.count();
  if (line.merge && !addKeptEntries(folder, areaCode, writer, numbers, counts, error)) return reportError(error);
  // Holds for --merge too: kept entries do not make up for an input without any, such as a CSV
  // file with just its header row.
  if (given == 0 && !line.allowEmpty)
    return reportError(fill(tr("%1: no subscriber; the area %2 stays as it is (give --allow-empty to empty it)"),
                            {inputName, areaCodeText(areaCode)}));
  const std::size_t written = writer.count();
  // With 10 entries present and 5 given, 2 of them for present numbers, this tells of 3 new, 2
  // replacing and 8 kept, and 13 are written.
  std::string what;
  if (line.merge)
    what = fill(tr("%1 of the input (%2 new, %3 replacing entries of the same number), %4 kept: "),
                {entriesText(given), std::to_string(given - counts.replaced), std::to_string(counts.replaced),
                 entriesText(counts.kept)});
  const std::string replaced = entriesText(static_cast<std::size_t>(counts.before));
  // Placed after parsing and merging, so a dry run meets the same input errors as a real one, and
  // before the backup and the commit.
  if (line.dryRun) {
    // The writer's work files go with it; the area's files stay untouched.
    writeOut(fill(tr("area %1: %2would replace %3 by %4 (nothing written)"),
                  {areaCodeText(areaCode), what, replaced, std::to_string(written)}) +
             "\n");
    return exitSuccess;
  }
  // The backup must precede the commit, which replaces the pair it copies; if it fails, nothing is
  // committed.
  if (!keepAreaBackup(folder.engineFolder(), areaCode, error)) return reportError(fill(tr("%1; the area stays as it is"), {error}));
  if (!writer.commit()) return writerFailure();
  std::string backup = counts.before > 0 ? fill(tr("; the replaced pair is kept as %1 and .vns.bak"),
                                               {folder.displayName(indexBackupPath(folder.engineFolder(), areaCode))})
                                        : std::string();
  const std::string subscribers = fill(written == 1 ? tr("%1 subscriber") : tr("%1 subscribers"), {std::to_string(written)});
  writeOut(fill(tr("area %1: %2%3 written to %4 and .vns, replacing %5%6"),
                {areaCodeText(areaCode), what, subscribers, folder.displayName(indexFilePath(folder.engineFolder(), areaCode)),
                 replaced, backup}) +
           "\n");
  return exitSuccess;
}
