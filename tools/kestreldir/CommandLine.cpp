/*
 * Turns argv into a filled CommandLine or one error message, and holds the help texts. Parser::run
 * goes through the arguments once, sending words to takeWord and options to takeOption;
 * checkCommand then judges the combination, because an option may stand before the command it
 * belongs to. The form and range of a value are checked as it is read, its fit to the command only
 * at the end. parseCommandLine has to run before resolveNumberPlan, which reads the planGiven that
 * parsing sets. Both return 1 for success, or 0 with error filled.
 */
#include "CommandLine.h"

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <string_view>

#include "Output.h"
#include "Utf8Text.h"
#include "directory/AreaCodeTable.h"
#include "messages/Messages.h"
#include "platform/Utf.h"

namespace {

using messages::fill;
using messages::tr;

// One row of the table that takeWord searches. A two-word command is recognised in two steps,
// first by its first word and then by its second.
struct CommandName {
  std::string_view first;
  std::string_view second;  // empty for a one-word command
  Command command;
};

// The rows of "private" need not stand together: the first of them makes takeWord wait for a
// second word, and the search then starts again from the top. "calls clear" has no row, because
// "calls" is complete by itself; takeWord turns it into callsClear when "clear" follows.
constexpr CommandName kCommands[] = {
    {"lookup", "", Command::lookup},        {"search", "", Command::search},
    {"areas", "", Command::areas},          {"private", "list", Command::privateList},
    {"private", "add", Command::privateAdd}, {"private", "delete", Command::privateDelete},
    {"build", "", Command::build},          {"dump", "", Command::dump},
    {"sample", "", Command::sample},        {"private", "import", Command::privateImport},
    {"private", "export", Command::privateExport}, {"calls", "", Command::calls},
};

// The help texts are constants marked with N_ and translated by tr in usageText, when the text is
// asked for. This one is the fallback for a call without a command. A new command or option has to
// be added here, in its own text and in the parser, since nothing ties them together.
constexpr const char* kToolUsage = N_(
    "Usage: kestreldir [--data DIR] [--json] [--plan today|parts] COMMAND ...\n"
    "\n"
    "Looks numbers up in, searches, lists and writes the subscriber directory.\n"
    "\n"
    "Commands:\n"
    "  lookup NUMBER            who has this number (private subscribers first)\n"
    "  lookup -                 the same for each number read from standard input, one a line\n"
    "  search (--area CODE | --area all | --row ROW) [--name] [--address] [--fold]\n"
    "         [--page-size N] [--time-budget SECONDS] [--resume [AREA:]INDEX] [--all] KEYWORD\n"
    "                           subscribers of one area (or of every area) whose name or\n"
    "                           address holds KEYWORD\n"
    "  areas                    the 63 area codes with their data state and subscriber totals\n"
    "  private list             the private subscribers\n"
    "  private add [--area CODE] NUMBER NAME ADDRESS\n"
    "  private delete [--area CODE] NUMBER\n"
    "                           adds or deletes a private subscriber\n"
    "  private import [--format vcard|csv|tsv|json] [--plan today|parts] [--replace] [--dry-run]\n"
    "         FILE|-           contacts (vCard, CSV) as private subscribers\n"
    "  private export [--format vcard|csv|tsv|json] [--plan today|parts]\n"
    "                           the private subscribers for an address book\n"
    "  build --area CODE [--merge] [--dry-run] [--format tsv|csv] [--allow-empty] [FILE]\n"
    "                           writes an area's directory from TSV or CSV lines (number, name,\n"
    "                           address), keeping the replaced pair as a backup\n"
    "  dump --area CODE [--format tsv|json]\n"
    "                           an area's directory as TSV lines (or JSON lines)\n"
    "  sample [--scale N] [--force]\n"
    "                           lays the sample directory\n"
    "  calls [--device DIR] [--json|--csv] [--since DATE]\n"
    "  calls clear [--device DIR] [--before DATE]\n"
    "                           lists or clears the device's call log\n"
    "\n"
    "Options:\n"
    "  --data DIR   the data folder (default: the device's Storage Card/KestrelCallerBox/DB)\n"
    "  --json       machine-readable output\n"
    "  --plan PLAN  how lookup and private read numbers, and search and private list show\n"
    "               them: parts (the default), the directory's own plan, or today, today's\n"
    "               plan (2017 area codes such as 024 and 0225, +84, 0084, tel: and sip:\n"
    "               forms, separators, mobile numbers); the default is taken from\n"
    "               KESTRELDIR_PLAN when it is set\n"
    "  -h, --help   this text, or a command's own with COMMAND --help\n"
    "  --version    the tool's version and licence\n"
    "\n"
    "Exit status: 0 success (lookup: found), 1 not found, 2 usage or file error.\n");

// The lone "-" described here reaches the command as an ordinary argument, because run treats only
// words that begin with two dashes, and -h, as options.
constexpr const char* kLookupUsage = N_(
    "Usage: kestreldir [--data DIR] [--json] [--plan today|parts] lookup NUMBER\n"
    "       kestreldir [--data DIR] [--json] [--plan today|parts] lookup -\n"
    "\n"
    "Parses NUMBER (such as 0438251234 or +84438251234) into area code and local number and\n"
    "prints the subscriber: a private subscriber first, else the area's directory entry.\n"
    "Exit status 0 when found, 1 when not found or when NUMBER has no known area code.\n"
    "\n"
    "With --plan today (or KESTRELDIR_PLAN=today), NUMBER is read as lines report it today:\n"
    "\"+84 24 3825 1234\", 842438251234, 0084..., tel:+84-24-..., sip:+842438251234@host, with\n"
    "spaces, dots, dashes and brackets; a 2017 area code (024, 0225, 0236, ...) is looked up in\n"
    "its province's directory, and the number is shown in today's form, (024) 3825 1234 (JSON\n"
    "adds \"e164\"). A mobile number (also an old eleven-digit 01xx one) is recognised and found\n"
    "among the private subscribers; else it is not found, with the network it was issued to.\n"
    "Numbers of other countries, service numbers and anything longer than a Vietnamese number\n"
    "are not found.\n"
    "\n"
    "With -, reads numbers from standard input, one a line (a call list, a spreadsheet column;\n"
    "a carriage return before the line break is dropped; blank lines and lines starting with #\n"
    "are skipped), and answers every number in order as lookup NUMBER does, with --json one\n"
    "JSON line each. A number that is not found has \"found\": false and a \"reason\". The files are read as they are when\n"
    "the run first needs them. Exit status 0 when every number was found, 1 when some was not,\n"
    "2 when an area's directory files are missing (named on stderr once per area).\n");

// The limits named here are written out by hand and repeat kPageSizeRange and kRowRange, so a
// change of either range has to be made in the text too. That --name is the default is settled at
// the end of checkCommand.
constexpr const char* kSearchUsage = N_(
    "Usage: kestreldir [--data DIR] [--json] [--plan today|parts] search (--area CODE | --area all |\n"
    "                  --row ROW) [--name] [--address] [--fold] [--page-size N] [--time-budget SECONDS]\n"
    "                  [--resume INDEX | --resume AREA:INDEX] [--all] KEYWORD\n"
    "\n"
    "One page of subscribers of an area whose name (--name, the default) or address (--address)\n"
    "contains KEYWORD, ignoring case; private subscribers of every area come first on each page.\n"
    "  --area CODE          area code, such as 4 or 04 (Hà Nội), 8, 210\n"
    "  --area all           every area that has directory files, in the order of the table;\n"
    "                       a page may run across areas, and --resume takes AREA:INDEX\n"
    "  --fold               ignore tone marks and other marks too, and read đ as d:\n"
    "                       \"nguyen van an\" finds \"Nguyễn Văn An\", \"dang\" finds \"Đặng\"\n"
    "  --row ROW            row 0 to 62 of the area-code table instead of a code\n"
    "  --page-size N        results per page, 1 to 100 (default 10)\n"
    "  --time-budget S      seconds one page may take (default 30)\n"
    "  --resume INDEX       directory entry at which the page starts (default 0)\n"
    "  --all                every page until the directory is exhausted, each subscriber once:\n"
    "                       the private matches are printed with the first page only, and the\n"
    "                       text ends with one line of the total\n"
    "  --plan today         each number also in its form of today, (024) 3825 1234\n"
    "Each page ends with the entry at which the next one starts (-1: none).\n");

// The count of rows is plain text, while kRowRange follows AreaCodeTable::rowCount.
constexpr const char* kAreasUsage = N_(
    "Usage: kestreldir [--data DIR] [--json] areas\n"
    "\n"
    "The 63 rows of the area-code table: row, code, province, whether both data files open,\n"
    "and the number of directory entries.\n");

// Shared by the five private subcommands, and also shown for "private --help" without a
// subcommand, which run maps to privateList for this purpose.
constexpr const char* kPrivateUsage = N_(
    "Usage: kestreldir [--data DIR] [--json] [--plan today|parts] private list\n"
    "       kestreldir [--data DIR] [--plan today|parts] private add [--area CODE] NUMBER NAME ADDRESS\n"
    "       kestreldir [--data DIR] [--plan today|parts] private delete [--area CODE] NUMBER\n"
    "       kestreldir [--data DIR] [--plan today|parts] private import [--format vcard|csv|tsv|json]\n"
    "                  [--replace] [--dry-run] FILE|-\n"
    "       kestreldir [--data DIR] [--plan today|parts] private export [--format vcard|csv|tsv|json]\n"
    "\n"
    "Lists, adds or deletes private subscribers (UserData.dat). NUMBER is a full number as\n"
    "lookup reads it (trunk 0, area code, local number: 0438250000), or with --area CODE the\n"
    "local number alone (38250000). A local number needs 6 to 11 digits and a value of 99999\n"
    "or more; a number already stored under the area code must be deleted first. Name and\n"
    "address together hold at most 198 characters.\n"
    "With --plan today NUMBER may be a number of today (02438250000, +84 24 3825 0000): it is\n"
    "stored under its province's area code of the directory (04), so the file stays as it was;\n"
    "a mobile number (0912345678) is stored as one, found by lookup --plan today. The list\n"
    "shows each number in today's form too.\n"
    "\n"
    "import reads contacts from FILE or standard input: vCard 2.1, 3.0 or 4.0 (.vcf), CSV with a\n"
    "header row as address books export it (.csv), or what export writes (.tsv, .json); --format\n"
    "names the format when the file's name or its first line does not tell it. Every number of a\n"
    "contact that has a known area code becomes a private subscriber with the contact's name and\n"
    "address, and with --plan today (numbers read by today's area codes) a mobile number too. A\n"
    "number that cannot be stored is listed with the reason, and so is a contact whose name and\n"
    "address take more than 198 characters or hold a character without a TCVN3 byte.\n"
    "A number already stored is skipped unless --replace; --dry-run lists what would change and\n"
    "writes nothing. A file that cannot be read (broken quoting, invalid UTF-8, a vCard without\n"
    "END:VCARD, a line over 1 MB) is refused with its line, and nothing is imported.\n"
    "Exit status 0 when every number was stored, 1 when some were skipped or refused.\n"
    "\n"
    "export writes the private subscribers to standard output as vCard 3.0 (the default), CSV\n"
    "(Name,Phone,Address), TSV or JSON, with --plan today fixed lines under today's area codes;\n"
    "private import with the same --plan reads each back.\n");

// The two formats offered are enforced in checkCommand, as parseFormat accepts all four names for
// any command.
constexpr const char* kBuildUsage = N_(
    "Usage: kestreldir [--data DIR] build --area CODE [--merge] [--dry-run] [--format tsv|csv]\n"
    "                  [--allow-empty] [FILE]\n"
    "\n"
    "Writes the area's index and record files from UTF-8 lines\n"
    "  LOCAL-NUMBER <TAB> NAME <TAB> ADDRESS\n"
    "read from FILE or standard input, or from CSV with a header row (--format csv, or a FILE\n"
    "ending in .csv) whose columns name the number, the name and the address. A number that\n"
    "begins with 0 or +84 is a full number: with this area's code (0643812345 for --area 64) it\n"
    "gives the local number it holds, with another area's code it is refused. A line that does\n"
    "not parse, a number given twice, a record over 199 bytes or a character without a TCVN3 byte\n"
    "is an error naming the line, and then nothing is written. The old files are replaced only\n"
    "when the new pair is complete, and are kept as A0<code>.idx.bak and A0<code>.vns.bak (the\n"
    "next build replaces that backup); the answer says how many entries were replaced by how many.\n"
    "  --merge     adds the input's entries to the area's and replaces those of the same number;\n"
    "              every other entry stays as it is\n"
    "  --dry-run   reads and checks everything, says what would change, writes nothing\n"
    "An input without subscribers is refused unless --allow-empty says the area is to be emptied.\n");

// --json and --format json come to the same: checkCommand sets json when dump is given the json
// format.
constexpr const char* kDumpUsage = N_(
    "Usage: kestreldir [--data DIR] [--json] dump --area CODE [--format tsv|json]\n"
    "\n"
    "Every directory entry of the area in index order, as TSV lines that build reads back, or as\n"
    "JSON lines with --json or --format json.\n");

// The limits of --scale repeat kScaleRange.
constexpr const char* kSampleUsage = N_(
    "Usage: kestreldir [--data DIR] sample [--scale N] [--force]\n"
    "\n"
    "Lays a synthetic directory (several provinces, among them 04, 08, 023 and 0210) and a few\n"
    "private subscribers into the data folder; private subscribers already stored stay. A folder\n"
    "that holds any area's directory files is refused unless --force, which replaces the files\n"
    "of the sample's areas. --scale multiplies the provinces' sizes (1 to 1000, default 1).\n"
    "The same scale always gives the same files.\n");

// Serves both calls and calls clear. The forms of DATE are those that parseDate accepts, and its
// error message in takeOption gives examples of them too.
constexpr const char* kCallsUsage = N_(
    "Usage: kestreldir [--data DIR] calls [--device DIR] [--json | --csv] [--since DATE]\n"
    "       kestreldir calls clear [--device DIR] [--before DATE]\n"
    "\n"
    "Lists the device's call log, oldest first: each call's start in local time and in UTC\n"
    "(ISO 8601), its kind, the number as the log holds it, the name the phone knew, the line the\n"
    "call history shows and what it shows of the caller (the subscriber of the data folder,\n"
    "private subscribers first). --json writes an array of objects, --csv a header row and a line\n"
    "a call. --since lists the calls from DATE on.\n"
    "calls clear removes every call, or with --before the calls that began before DATE, and says\n"
    "how many; a program running on the device meanwhile is not disturbed.\n"
    "  --device DIR  the device root (default $XDG_DATA_HOME/kestrelcallerbox/device); the data\n"
    "                folder is then DIR/Storage Card/KestrelCallerBox/DB unless --data says\n"
    "  DATE          2026-12-24 (local midnight), 2026-12-24T18:30[:00] in local time, or with a\n"
    "                final Z in UTC\n");

// The bounds of a numeric option, named in its errors.
struct Range {
  // Both bounds are allowed values.
  std::int32_t low;
  std::int32_t high;
  // Noun and unit are stored untranslated and go through tr when intValue builds its message,
  // since these constants are set before a language is known.
  const char* noun;  // "page size": "the smallest page size, 1"
  const char* unit;  // " seconds" or empty
};

// Follows the table's size, so the last row allowed is always the last one that exists.
constexpr Range kRowRange{0, AreaCodeTable::rowCount - 1, N_("row"), ""};
constexpr Range kPageSizeRange{1, 100, N_("page size"), ""};
constexpr Range kTimeBudgetRange{0, kLongestTimeBudget, N_("budget"), N_(" seconds")};
// The upper bound is the largest value the 32-bit resume field can hold.
constexpr Range kResumeRange{0, INT32_MAX, N_("entry index"), ""};
constexpr Range kScaleRange{1, 1000, N_("scale"), ""};

// A sign and digits, of any size.
bool isInteger(std::string_view text) {
  // One sign at most is taken off. A sign alone leaves nothing and is refused, which lets parseInt
  // look at the first character without checking for an empty text.
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) text.remove_prefix(1);
  if (text.empty()) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// Parses an integer; a value beyond 32 bits stops growing there, so that it is named as out
// of range rather than as no number.
bool parseInt(std::string_view text, std::int64_t& value) {
  if (!isInteger(text)) return false;
  bool negative = text[0] == '-';
  if (text[0] == '+' || negative) text.remove_prefix(1);
  std::int64_t v = 0;
  for (char c : text) {
    // One more digit is added as long as v fits into 32 unsigned bits, so v stays below 43
    // thousand million and cannot overflow. For 99999999999 it stops at 9999999999, which is still
    // beyond every Range and is reported as too large.
    if (v <= UINT32_MAX) v = v * 10 + (c - '0');
  }
  value = negative ? -v : v;
  return true;
}

// DATE as the calls commands take it, as seconds since 1970 UTC.
bool parseDate(std::string_view text, std::int64_t& utc) {
  // The fields of the clock stay 0 when only a date is given, which makes it midnight.
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  char rest[8] = {};
  // sscanf needs a terminated string, which a string_view does not promise.
  std::string t(text);
  int n = std::sscanf(t.c_str(), "%4d-%2d-%2d%7s", &year, &month, &day, rest);
  // The fixed places of the dashes demand a four-digit year and a two-digit month, which sscanf
  // alone would not: 2026-1-2 has only 8 characters and is refused. What follows the date is read
  // from t below, so rest only takes up the remainder and its content is not used.
  if (n < 3 || t.size() < 10 || t[4] != '-' || t[7] != '-') return false;
  bool inUtc = false;
  if (t.size() > 10) {
    std::string_view time = std::string_view(t).substr(10);
    if (time[0] != 'T' && time[0] != ' ') return false;
    time.remove_prefix(1);
    // The Z is looked for only behind a time, so 2026-12-24Z is refused at the separator check
    // above.
    if (!time.empty() && time.back() == 'Z') {
      inUtc = true;
      time.remove_suffix(1);
    }
    std::string clock(time);
    int got = std::sscanf(clock.c_str(), "%2d:%2d:%2d", &hour, &minute, &second);
    // The length is compared as well as the number of fields, because sscanf also takes single
    // digits and ignores what follows. 18:30 gives 2 fields in 5 characters and passes; 8:30 has
    // only 4 characters, and 18:30:xx gives 2 fields in 8, so both are refused.
    bool shaped = (got == 2 && clock.size() == 5) || (got == 3 && clock.size() == 8);
    if (!shaped) return false;
  }
  // Second 60 is let through for leap seconds.
  if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 60 || year < 1970)
    return false;
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  // Minus one lets mktime find out for itself whether summer time applies on that date.
  tm.tm_isdst = -1;
  // timegm reads the fields as UTC, mktime as local time. Thus 2026-12-24T18:30Z is the same
  // instant everywhere, while the form without Z depends on the time zone of the machine.
  std::time_t value = inUtc ? ::timegm(&tm) : std::mktime(&tm);
  if (value == static_cast<std::time_t>(-1)) return false;
  utc = static_cast<std::int64_t>(value);
  return true;
}

// Names must match exactly, in lower case. An unknown one leaves format as it was. Whether the
// command can use the format is left to checkCommand, because the command may not have been read
// yet.
bool parseFormat(std::string_view text, ContactFormat& format) {
  if (text == "vcard") format = ContactFormat::vcard;
  else if (text == "csv") format = ContactFormat::csv;
  else if (text == "tsv") format = ContactFormat::tsv;
  else if (text == "json") format = ContactFormat::json;
  else return false;
  return true;
}

// What an option's value may not be: another option, given where the value belongs.
bool looksLikeOption(std::string_view text) { return text.substr(0, 2) == "--" || text == "-h"; }

// Good for one run. It writes straight into the caller's CommandLine and error, which have to
// outlive it, and after a failure the CommandLine may be partly filled. run and value share the
// position i_, so an option can consume the argument behind it.
class Parser {
 public:
  Parser(int argc, const char* const* argv, CommandLine& line, std::string& error)
      : argc_(argc), argv_(argv), line_(line), error_(error) {}

  // Returns 1 when the line can be acted on, which includes a request for help or the version, and
  // 0 with error_ set. The first mistake ends the run, so an unknown command before --help is
  // reported and the help is not shown.
  int run() {
    bool optionsEnded = false;
    std::vector<std::string> words;
    for (i_ = 1; i_ < argc_; ++i_) {
      std::string_view arg = argv_[i_];
      if (!optionsEnded && arg == "-h") {
        line_.help = true;
        continue;
      }
      // Everything after "--" is a word, even if it looks like an option. Before it, "-" and words
      // such as -5 are words too, as they lack the double dash. This is how "lookup -" and
      // "private import -" receive their argument.
      if (optionsEnded || arg.size() < 2 || arg.substr(0, 2) != "--") {
        if (!takeWord(arg)) return 0;
        continue;
      }
      // The first "--" is swallowed; a second one is taken as a word by the test above.
      if (arg == "--") {
        optionsEnded = true;
        continue;
      }
      if (!takeOption(arg)) return 0;
    }
    // Version and help return before checkCommand, so "search --help" works without a keyword or
    // an area. If both are given, both flags stay set.
    if (line_.version) return 1;
    if (line_.help) {
      // "private --help" has no complete command yet. Any private command would select the shared
      // text in usageText.
      if (line_.command == Command::none && pendingPrivate_) line_.command = Command::privateList;
      return 1;
    }
    // A lone "private" has matched a row but set no command, so it gets a message of its own that
    // lists the subcommands.
    if (line_.command == Command::none) {
      error_ = pendingPrivate_ ? tr("private: name a subcommand (list, add, delete, import or export)")
                               : tr("no command given");
      return 0;
    }
    return checkCommand();
  }

 private:
  // Takes a word in one of three roles: the second word of calls clear, an argument once the
  // command is known, or part of the command's name. Since options do not pass through here, they
  // may stand between the words, as in "private --json list".
  bool takeWord(std::string_view arg) {
    // calls takes no arguments, so no meaning of "clear" is lost here. A further "clear" is stored
    // as an argument and refused by checkCommand.
    if (line_.command == Command::calls && line_.arguments.empty() && arg == "clear") {
      line_.command = Command::callsClear;
      line_.commandName = "calls clear";
      return true;
    }
    if (line_.command != Command::none) {
      // Checked before the argument is stored, so the commands receive valid UTF-8. The message
      // gives the position, counted from 1, instead of quoting the bytes.
      if (!validUtf8(arg)) {
        error_ = fill(tr("%1: argument %2 is not valid UTF-8"),
                      {line_.commandName, std::to_string(line_.arguments.size() + 1)});
        return false;
      }
      line_.arguments.emplace_back(arg);
      return true;
    }
    for (const CommandName& c : kCommands) {
      // Once "private" has been seen, only the second words of its rows count: "private lookup" is
      // an unknown subcommand, not the command lookup.
      if (pendingPrivate_ ? (c.first == "private" && c.second == arg) : (c.first == arg)) {
        if (!pendingPrivate_ && !c.second.empty()) {
          pendingPrivate_ = true;
          line_.commandName = std::string(arg);
          return true;
        }
        line_.command = c.command;
        // commandName already holds "private" at this point, so the result is "private add". The
        // error messages begin with this name.
        line_.commandName = pendingPrivate_ ? line_.commandName + " " + std::string(arg) : std::string(arg);
        return true;
      }
    }
    error_ = fill(pendingPrivate_ ? tr("private: unknown subcommand '%1'") : tr("unknown command '%1'"), {arg});
    return false;
  }

  // Finds the value either behind the first '=' or in the next argument, and in the second case
  // moves i_ past it. It must be called only once per option, or it would take a second argument.
  bool value(std::string_view option, std::string_view& out) {
    std::size_t eq = option.find('=');
    // Only the first '=' separates, so --data=a=b gives "a=b". Nothing behind it gives an empty
    // value, which the callers judge. This form also admits a value that begins with two dashes.
    if (eq != std::string_view::npos) {
      out = option.substr(eq + 1);
      return true;
    }
    if (i_ + 1 >= argc_) {
      error_ = fill(tr("%1 needs a value"), {option});
      return false;
    }
    std::string_view next = argv_[i_ + 1];
    // Catches a forgotten value, as in "--data --json". A negative number has only one dash and
    // passes, so that intValue can name it as out of range.
    if (looksLikeOption(next)) {
      error_ = fill(tr("%1 needs a value, and '%2' is an option (write %1=%2 if it is meant as the value)"), {option, next});
      return false;
    }
    out = argv_[++i_];
    return true;
  }

  // Leaves out unchanged on failure. The bounds belong to range, and the message names the one
  // that was crossed: --page-size 0 gives "--page-size: 0 is below the smallest page size, 1".
  bool intValue(std::string_view option, std::int32_t& out, const Range& range) {
    std::string_view text;
    if (!value(option, text)) return false;
    // option may be the whole argument, such as --page-size=0; the message should show the name
    // alone.
    std::string name(option.substr(0, option.find('=')));
    std::int64_t v = 0;
    if (!parseInt(text, v)) {
      error_ = fill(tr("%1: '%2' is not a number"), {name, text});
      return false;
    }
    // Compared while still 64 bits wide. Narrowing first could turn a number that is too large
    // into one that fits.
    if (v < range.low || v > range.high) {
      bool below = v < range.low;
      error_ = fill(below ? tr("%1: %2 is below the smallest %3, %4%5") : tr("%1: %2 is above the largest %3, %4%5"),
                    {name, text, tr(range.noun), std::to_string(below ? range.low : range.high), tr(range.unit)});
      return false;
    }
    out = static_cast<std::int32_t>(v);
    return true;
  }

  // An area code of the table: 4 or 04, 210 or 0210.
  bool areaValue(std::string_view option, std::string_view text, std::int32_t& out) {
    // Leading zeros vanish in the conversion, so 04 and 4 give the same code 4. Signs are refused
    // although parseInt takes them, because a code is a name and not a quantity.
    std::int64_t v = 0;
    if (!parseInt(text, v) || text[0] == '+' || text[0] == '-') {
      error_ = fill(tr("%1: '%2' is not an area code"), {option, text});
      return false;
    }
    // The limit is tested first so that the cast to INT only sees small values.
    if (v > 999 || AreaCodeTable::rowOf(static_cast<INT>(v)) < 0) {
      error_ = fill(tr("%1: %2 is no known area code (kestreldir areas lists them)"), {option, text});
      return false;
    }
    out = static_cast<std::int32_t>(v);
    return true;
  }

  // Returns false with error_ set when the option is unknown or its value is bad. The command is
  // not consulted here, since it may come later on the line.
  bool takeOption(std::string_view arg) {
    std::string_view name = arg.substr(0, arg.find('='));
    // A switch given with '=', such as --json=1, fails all tests with !hasValue and ends as an
    // unknown option, instead of being taken as set.
    bool hasValue = name.size() != arg.size();
    // The assignment is also the return value: the flag is set and true tells run to go on.
    if (name == "--help" && !hasValue) return line_.help = true;
    if (name == "--version" && !hasValue) return line_.version = true;
    if (name == "--json" && !hasValue) return line_.json = true;
    if (name == "--name" && !hasValue) return line_.byName = true;
    if (name == "--address" && !hasValue) return line_.byAddress = true;
    if (name == "--all" && !hasValue) return line_.all = true;
    if (name == "--allow-empty" && !hasValue) return line_.allowEmpty = true;
    if (name == "--replace" && !hasValue) return line_.replace = true;
    if (name == "--dry-run" && !hasValue) return line_.dryRun = true;
    if (name == "--merge" && !hasValue) return line_.merge = true;
    if (name == "--force" && !hasValue) return line_.force = true;
    if (name == "--csv" && !hasValue) return line_.csv = true;
    if (name == "--format") {
      std::string_view text;
      if (!value(arg, text)) return false;
      if (!parseFormat(text, line_.format)) {
        error_ = "--format: '" + std::string(text) + "' is none of vcard, csv, tsv, json";
        return false;
      }
      return true;
    }
    if (name == "--device") {
      std::string_view text;
      if (!value(arg, text)) return false;
      if (text.empty()) {
        error_ = "--device: empty folder name";
        return false;
      }
      line_.device = std::string(text);
      return true;
    }
    if (name == "--since" || name == "--before") {
      std::string_view text;
      if (!value(arg, text)) return false;
      // Parsed into a local first, so the optional in line_ is set only for a valid date. The same
      // code serves both options, and the name picks the field.
      std::int64_t utc = 0;
      if (!parseDate(text, utc)) {
        error_ = std::string(name) + ": '" + std::string(text) +
                 "' is no date (2026-12-24, 2026-12-24T18:30, 2026-12-24T18:30:00Z)";
        return false;
      }
      (name == "--since" ? line_.sinceUtc : line_.beforeUtc) = utc;
      return true;
    }
    if (name == "--data") {
      std::string_view text;
      if (!value(arg, text)) return false;
      if (text.empty()) {
        error_ = tr("--data: empty folder name");
        return false;
      }
      line_.dataFolder = std::string(text);
      return true;
    }
    if (name == "--fold" && !hasValue) return line_.fold = true;
    if (name == "--plan") {
      std::string_view text;
      if (!value(arg, text)) return false;
      // Kept apart from line_.plan so that resolveNumberPlan can tell a plan given here from one
      // that is not, and checkCommand can refuse it where it has no use.
      line_.planGiven = numberPlanNamed(text);
      if (!line_.planGiven) {
        error_ = fill(tr("%1: '%2' is no numbering plan (today or parts)"), {"--plan", text});
        return false;
      }
      return true;
    }
    if (name == "--area") {
      std::string_view text;
      if (!value(arg, text)) return false;
      // "all" and a code replace each other, so the last --area on the line counts and at most one
      // of the two is set for checkCommand.
      if (text == "all") {
        line_.allAreas = true;
        line_.area.reset();
        return true;
      }
      std::int32_t code = 0;
      // Passes the plain name, not arg, so that the message for --area=999 does not repeat the
      // value.
      if (!areaValue("--area", text, code)) return false;
      line_.area = code;
      line_.allAreas = false;
      return true;
    }
    if (name == "--row") {
      std::int32_t row = 0;
      if (!intValue(arg, row, kRowRange)) return false;
      line_.row = row;
      return true;
    }
    if (name == "--page-size") {
      // pageSize, timeBudget and resume are plain numbers, which do not show whether they were
      // given. The name is noted for checkCommand, which can then refuse the option for other
      // commands.
      pagingOption_ = std::string(name);
      return intValue(arg, line_.pageSize, kPageSizeRange);
    }
    if (name == "--time-budget") {
      pagingOption_ = std::string(name);
      return intValue(arg, line_.timeBudget, kTimeBudgetRange);
    }
    if (name == "--resume") {
      pagingOption_ = std::string(name);
      std::string_view text;
      std::size_t eq = arg.find('=');
      // Looks at the value without consuming it, to choose between the two forms. i_ must stay put
      // here, because intValue or value below fetches the same text again. At the end of the line
      // it is empty, and intValue reports the missing value.
      std::string_view given = eq == std::string_view::npos ? (i_ + 1 < argc_ ? argv_[i_ + 1] : "") : arg.substr(eq + 1);
      std::size_t colon = given.find(':');
      if (colon == std::string_view::npos) return intValue(arg, line_.resume, kResumeRange);
      // AREA:INDEX, as a page over every area names where the next one starts.
      if (!value(arg, text)) return false;
      // colon was found in given, which is the text that value returned, so the position holds for
      // both. "08:1234" gives area 8 and index 1234.
      std::int32_t code = 0;
      if (!areaValue("--resume", text.substr(0, colon), code)) return false;
      std::int64_t index = 0;
      std::string_view indexText = text.substr(colon + 1);
      // The same bounds as kResumeRange, tested here because the message describes the AREA:INDEX
      // form.
      if (!parseInt(indexText, index) || index < 0 || index > INT32_MAX) {
        error_ = fill(tr("--resume: '%1' is no entry index (AREA:INDEX, such as 08:1234)"), {indexText});
        return false;
      }
      line_.resumeArea = code;
      line_.resume = static_cast<std::int32_t>(index);
      return true;
    }
    if (name == "--scale") {
      scaleOption_ = std::string(name);
      return intValue(arg, line_.scale, kScaleRange);
    }
    error_ = fill(tr("unknown option '%1'"), {arg});
    return false;
  }

  // True when the current command is among those listed. Otherwise it sets the error, so callers
  // only have to return 0. The option's name is used just for the message.
  bool allowed(std::string_view option, std::initializer_list<Command> commands) {
    for (Command c : commands) {
      if (c == line_.command) return true;
    }
    error_ = fill(tr("%1: %2 does not apply"), {line_.commandName, option});
    return false;
  }

  // Compares the number of arguments and returns run's 1 or 0. names has to be a string literal
  // marked with N_: its data goes to tr as a plain C string and therefore needs the terminating
  // zero.
  int arguments(std::size_t count, std::string_view names) {
    if (line_.arguments.size() == count) return 1;
    error_ = fill(tr("%1: expected %2"), {line_.commandName, tr(names.data())});
    // count is also the index of the first argument too many: "lookup 1 2" has count 1, and
    // arguments[1] is the "2" that is named.
    if (line_.arguments.size() > count) error_ += fill(tr(", got an extra '%1'"), {line_.arguments[count]});
    return 0;
  }

  // First refuses options that do not belong to the command, then combinations that contradict
  // each other, then a wrong number of arguments. It also fills in what depends on the command, so
  // it must run once all words and options are read. The order decides which of several mistakes
  // is reported.
  int checkCommand() {
    Command c = line_.command;
    if (line_.area && !allowed("--area", {Command::search, Command::privateAdd, Command::privateDelete,
                                          Command::build, Command::dump}))
      return 0;
    if (line_.row && !allowed("--row", {Command::search})) return 0;
    // Has to come before byName gets its default below, so that it sees only what the user gave.
    if ((line_.byName || line_.byAddress || line_.all) && !allowed("--name/--address/--all", {Command::search}))
      return 0;
    if (!pagingOption_.empty() && !allowed(pagingOption_, {Command::search})) return 0;
    if (!scaleOption_.empty() && !allowed(scaleOption_, {Command::sample})) return 0;
    if (line_.allowEmpty && !allowed("--allow-empty", {Command::build})) return 0;
    if (line_.replace && !allowed("--replace", {Command::privateImport})) return 0;
    if (line_.dryRun && !allowed("--dry-run", {Command::privateImport, Command::build})) return 0;
    if (line_.merge && !allowed("--merge", {Command::build})) return 0;
    if (line_.force && !allowed("--force", {Command::sample})) return 0;
    if (line_.csv && !allowed("--csv", {Command::calls})) return 0;
    if (line_.device && !allowed("--device", {Command::calls, Command::callsClear})) return 0;
    if (line_.sinceUtc && !allowed("--since", {Command::calls})) return 0;
    if (line_.beforeUtc && !allowed("--before", {Command::callsClear})) return 0;
    if (line_.format != ContactFormat::none) {
      if (!allowed("--format", {Command::privateImport, Command::privateExport, Command::build, Command::dump}))
        return 0;
      bool tabular = line_.format == ContactFormat::tsv || line_.format == ContactFormat::csv;
      bool dumpable = line_.format == ContactFormat::tsv || line_.format == ContactFormat::json;
      // vcard is refused for both. Import and export take all four formats, so for them the list
      // of commands above is enough.
      if ((c == Command::build && !tabular) || (c == Command::dump && !dumpable)) {
        error_ = line_.commandName + ": --format takes " + (c == Command::build ? "tsv or csv" : "tsv or json");
        return 0;
      }
      // Lets dump look at json alone to choose its output.
      if (c == Command::dump && line_.format == ContactFormat::json) line_.json = true;
    }
    // --csv has already been limited to calls above, so the message can name that command.
    if (line_.csv && line_.json) {
      error_ = "calls: give either --json or --csv";
      return 0;
    }
    // Applies only to --plan itself. A plan from the environment is set once for many calls and is
    // not refused for commands that have no use for it.
    if (line_.planGiven && !allowed("--plan", {Command::lookup, Command::search, Command::privateList,
                                               Command::privateAdd, Command::privateDelete,
                                               Command::privateImport, Command::privateExport}))
      return 0;
    // private add and delete take a full number instead of --area.
    bool needsArea = c == Command::build || c == Command::dump;
    // "--area all" leaves area empty, so build and dump answer it with this message, before the
    // test of allAreas below is reached.
    if (needsArea && !line_.area) {
      error_ = fill(tr("%1: --area CODE is required"), {line_.commandName});
      return 0;
    }
    if (line_.allAreas && !allowed("--area all", {Command::search})) return 0;
    if (line_.fold && !allowed("--fold", {Command::search})) return 0;
    // Exactly one of the two sides must be set. With neither, false equals false; with both, true
    // equals true; each is an error.
    if (c == Command::search && (line_.area.has_value() || line_.allAreas) == line_.row.has_value()) {
      error_ = tr("search: give either --area CODE, --area all or --row ROW");
      return 0;
    }
    // An index counts the entries of one area. Over all areas it has meaning only together with
    // the area it belongs to, hence this test and the next.
    if (line_.resumeArea && !line_.allAreas) {
      error_ = tr("search: --resume AREA:INDEX goes with --area all; one area takes --resume INDEX");
      return 0;
    }
    // A plain --resume 0 passes, since 0 is the start and asks for nothing other than the first
    // page.
    if (line_.allAreas && !line_.resumeArea && line_.resume != 0) {
      error_ = tr("search: with --area all, --resume takes AREA:INDEX (such as 08:1234), as each page names it");
      return 0;
    }
    // --address alone therefore searches addresses only, and both options together leave both set.
    if (c == Command::search && !line_.byName && !line_.byAddress) line_.byName = true;
    switch (c) {
      case Command::lookup:
        return arguments(1, N_("one NUMBER"));
      case Command::search:
        return arguments(1, N_("one KEYWORD"));
      case Command::privateAdd:
        return arguments(3, N_("NUMBER NAME ADDRESS"));
      case Command::privateDelete:
        return arguments(1, N_("one NUMBER"));
      case Command::build:
        // No file or one file is right. With more, the call below fails by its own count and names
        // the second file as the extra one.
        if (line_.arguments.size() <= 1) return 1;
        return arguments(1, N_("at most one FILE"));
      case Command::privateImport:
        return arguments(1, N_("one FILE (- for standard input)"));
      // The remaining commands, areas, dump, sample, calls, calls clear, private list and private
      // export, work from options alone.
      default:
        return arguments(0, N_("no arguments"));
    }
  }

  int argc_;
  const char* const* argv_;
  // Index into argv_ of the argument in hand; it starts at 1 because argv[0] is the program.
  int i_ = 1;
  // Set by the word "private" and not reset. It is looked at only as long as no command is set.
  bool pendingPrivate_ = false;
  std::string pagingOption_;  // the last of --page-size, --time-budget, --resume given
  // Empty until --scale is given, for the same reason as pagingOption_.
  std::string scaleOption_;
  CommandLine& line_;
  std::string& error_;
};

}  // namespace

// Expects a fresh CommandLine, as the parser sets what it finds and does not clear old values.
// error is changed only on failure.
int parseCommandLine(int argc, const char* const* argv, CommandLine& line, std::string& error) {
  if (Parser(argc, argv, line, error).run() == 1) return 1;
  // An argument quoted in the error is shown, not played: a line break or an escape in it
  // would split the error line or move the terminal's cursor.
  error = plainText(platform::toUtf16(error));
  return 0;
}

// The option beats the environment. When --plan was given, the variable is not even examined, so a
// wrong value in it does no harm to that call.
int resolveNumberPlan(CommandLine& line, const char* environmentValue, std::string& error) {
  if (line.planGiven) {
    line.plan = *line.planGiven;
    return 1;
  }
  // An empty variable counts as unset, and line.plan keeps the value it came with.
  if (environmentValue == nullptr || *environmentValue == 0) return 1;
  const std::optional<NumberPlan> plan = numberPlanNamed(environmentValue);
  if (!plan) {
    error = fill(tr("%1: '%2' is no numbering plan (today or parts)"), {kPlanVariable, environmentValue});
    return 0;
  }
  line.plan = *plan;
  return 1;
}

// The macros have to be string literals, as they are joined with their neighbours at compile time.
std::string versionText() { return "kestreldir " KCB_VERSION "\n" KCB_LICENSE_NOTICE "\n"; }

// Commands that share a text share a branch. There is no default label, so a compiler can warn
// when a new Command is missing here.
std::string usageText(Command command) {
  switch (command) {
    case Command::lookup:
      return tr(kLookupUsage);
    case Command::search:
      return tr(kSearchUsage);
    case Command::areas:
      return tr(kAreasUsage);
    case Command::privateList:
    case Command::privateAdd:
    case Command::privateDelete:
    case Command::privateImport:
    case Command::privateExport:
      return tr(kPrivateUsage);
    case Command::calls:
    case Command::callsClear:
      return tr(kCallsUsage);
    case Command::build:
      return tr(kBuildUsage);
    case Command::dump:
      return tr(kDumpUsage);
    case Command::sample:
      return tr(kSampleUsage);
    case Command::none:
      break;
  }
  return tr(kToolUsage);
}
