#pragma once
// The tool's command line: global options, the command and its own options.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "directory/NumberPlan.h"

enum class Command {
  none, lookup, search, areas, privateList, privateAdd, privateDelete, privateImport, privateExport,
  build, dump, sample, calls, callsClear
};

// --format: of private import and export, build's input and dump's output.
enum class ContactFormat { none, vcard, csv, tsv, json };

struct CommandLine {
  std::optional<std::string> dataFolder;  // UTF-8 host path
  bool json = false;
  bool help = false;
  bool version = false;
  Command command = Command::none;
  std::string commandName;  // as typed, for help and errors ("private add")

  std::optional<std::int32_t> area;  // an area code as given (leading zeros dropped)
  bool allAreas = false;             // --area all
  std::optional<std::int32_t> row;
  bool byName = false;
  bool byAddress = false;
  std::int32_t pageSize = 10;
  std::int32_t timeBudget = 30;
  std::int32_t resume = 0;
  std::optional<std::int32_t> resumeArea;  // --resume AREA:INDEX, with --area all
  bool fold = false;
  bool all = false;
  std::int32_t scale = 1;
  bool allowEmpty = false;  // build: an input without subscribers empties the area
  ContactFormat format = ContactFormat::none;
  bool replace = false;  // private import: numbers already stored are replaced
  bool dryRun = false;   // private import, build: report, write nothing
  bool merge = false;    // build: add and replace by number, keep the rest
  bool force = false;    // sample: also into a folder that holds directory files
  bool csv = false;      // calls
  std::optional<std::string> device;       // calls: the device root (UTF-8 host path)
  std::optional<std::int64_t> sinceUtc;    // calls: from this time on
  std::optional<std::int64_t> beforeUtc;   // calls clear: only calls before this time
  std::optional<NumberPlan> planGiven;  // --plan
  NumberPlan plan = NumberPlan::directory;  // --plan, else the environment's, else the directory's
  std::vector<std::string> arguments;  // positional, UTF-8
};

// Seconds; keeps the engine's millisecond deadline within its 32-bit tick count.
inline constexpr std::int32_t kLongestTimeBudget = 1000000;

// Parses argv. Returns 1, or 0 with one line in error naming the argument.
int parseCommandLine(int argc, const char* const* argv, CommandLine& line, std::string& error);

// The environment variable that holds the user's default --plan.
inline constexpr const char* kPlanVariable = "KESTRELDIR_PLAN";
// Sets line.plan from --plan, else from the environment's value (null when unset). 1, or 0
// with one line in error.
int resolveNumberPlan(CommandLine& line, const char* environmentValue, std::string& error);

// The usage text of the whole tool, or of one command.
std::string usageText(Command command);
// "kestreldir 2.0" and a line break.
std::string versionText();
