// The bash completions of kestreldir and kestrelcallerbox, run by bash as it completes a typed
// line.

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>

#include "Commands.h"

namespace {

using disttest::output;
using disttest::quoted;

// The words offered for the last of words (which may be empty), by the completion of program.
std::set<std::string> complete(const std::string& words, const std::string& program = "kestreldir") {
  const std::string script = std::string(KCB_DIST_DIR) + "/" + program + ".bash";
  const std::string command = "bash --norc -c " +
                              quoted("source " + quoted(script) + "; read -ra COMP_WORDS <<< \"$1\"; [[ $1 == *' ' ]] && "
                                     "COMP_WORDS+=(''); COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); _" + program + "; "
                                     "printf '%s\\n' \"${COMPREPLY[@]}\"") +
                              " _ " + quoted(words);
  std::set<std::string> offered;
  std::istringstream lines(output(command));
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty()) offered.insert(line);
  }
  return offered;
}

TEST(Completion, OffersTheCommandsAndOptionsOfTheHelp) {
  const std::set<std::string> first = complete("kestreldir ");
  for (const char* command : {"lookup", "search", "areas", "private", "build", "dump", "sample", "calls"}) {
    EXPECT_TRUE(first.count(command)) << command;
  }
  const std::set<std::string> search = complete("kestreldir search --");
  for (const std::string& option : disttest::optionsOf(output(quoted(KESTRELDIR_PATH) + " search --help"))) {
    EXPECT_TRUE(search.count(option)) << option << " of search --help is not completed";
  }
  EXPECT_EQ(complete("kestreldir private "), (std::set<std::string>{"add", "delete", "export", "import", "list"}));
  // The options of each command that takes its own.
  const struct {
    const char* line;
    std::set<std::string> options;
  } commands[] = {
      {"kestreldir build --", {"--area", "--merge", "--dry-run", "--format", "--allow-empty"}},
      {"kestreldir sample --", {"--scale", "--force"}},
      {"kestreldir calls --", {"--device", "--json", "--csv", "--since"}},
      {"kestreldir calls clear --", {"--device", "--before"}},
      {"kestreldir private import --", {"--format", "--plan", "--replace", "--dry-run"}},
      {"kestreldir private export --", {"--format", "--plan"}},
  };
  for (const auto& c : commands) {
    const std::set<std::string> offered = complete(c.line);
    for (const std::string& option : c.options) EXPECT_TRUE(offered.count(option)) << c.line << " " << option;
  }
  EXPECT_EQ(complete("kestreldir --data /x se"), (std::set<std::string>{"search"}));
  // A value is no command: after --area CODE the command is still to come.
  EXPECT_TRUE(complete("kestreldir dump --area 04 --").count("--json"));
}

TEST(Completion, OffersTheAreaCodesOfTheTable) {
  disttest::TempFolder data;
  std::set<std::string> codes;
  std::istringstream rows(output(quoted(KESTRELDIR_PATH) + " --data " + quoted(data.path().string()) + " areas"));
  for (std::string row, code; rows >> row >> code && std::getline(rows, row);) codes.insert(code);
  ASSERT_EQ(codes.size(), 61u);  // 63 rows; two codes have two rows each
  // search also takes every area at once.
  std::set<std::string> searchAreas = codes;
  searchAreas.insert("all");
  EXPECT_EQ(complete("kestreldir search --area "), searchAreas);
  EXPECT_EQ(complete("kestreldir dump --area "), codes);
  std::set<std::string> startingWith021;
  for (const std::string& c : codes) {
    if (c.rfind("021", 0) == 0) startingWith021.insert(c);
  }
  EXPECT_EQ(complete("kestreldir build --area 021"), startingWith021);
}

// The device's options as the program's --help lists them, whoever adds one, and their values.
TEST(Completion, OffersTheProgramsOptionsAndTheirValues) {
  const std::string program = KCB_SAMPLE_PROGRAM;
  const auto complete = [&](const std::string& rest) { return ::complete(program + " " + rest, "kestrelcallerbox"); };
  const std::set<std::string> options = complete("--");
  for (const std::string& option : disttest::optionsOf(output(quoted(program) + " --help"))) {
    if (option.rfind("--", 0) != 0) continue;
    EXPECT_TRUE(options.count(option)) << option << " of --help is not completed";
  }
  EXPECT_EQ(complete("--view "), (std::set<std::string>{"console", "qt", "none"}));
  EXPECT_EQ(complete("--device /tmp --view q"), (std::set<std::string>{"qt"}));
  EXPECT_TRUE(complete("--script ").count("-"));
  EXPECT_TRUE(complete("--screen ").count("320x240"));
  EXPECT_EQ(complete("--strict --v"), (std::set<std::string>{"--version", "--view"}));
}

}  // namespace
