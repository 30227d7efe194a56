// The manual pages against the programs' own help: every option, command and script command
// the help names has its place in the page.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "Commands.h"

namespace {

using disttest::output;
using disttest::quoted;

// The page as its reader sees the words: hyphens plain, fonts and breaks gone.
std::string pageText(const char* name) {
  // Three roff escapes are undone and the rest of the page is kept, requests such as .TP and .SH
  // included, because hasEntry and the section checks look for them. For example \fB\-\-json\fR
  // becomes --json.
  std::string roff = disttest::readFile(std::filesystem::path(KCB_DIST_DIR) / name);
  std::string out;
  for (std::size_t i = 0; i < roff.size(); ++i) {
    if (roff[i] == '\\' && i + 1 < roff.size()) {
      char next = roff[i + 1];
      if (next == '-' || next == 'e') {
        out += next == '-' ? '-' : '\\';
        ++i;
        continue;
      }
      if (next == 'f' && i + 2 < roff.size()) {
        // Steps over the f and the font's letter; the loop's own step then passes the letter. This
        // takes font names to be one letter long.
        i += 2;
        continue;
      }
    }
    out += roff[i];
  }
  return out;
}

// True when the option stands somewhere as a whole word. Looking for -v, the match inside --view
// does not count, as a hyphen stands before it and a letter after it; the search then goes on one
// character further.
bool namesOption(const std::string& page, const std::string& option) {
  for (std::size_t at = page.find(option); at != std::string::npos; at = page.find(option, at + 1)) {
    std::size_t end = at + option.size();
    // isalnum is defined only for values of unsigned char and EOF, so the cast is needed for the
    // bytes of UTF-8 text where char is signed.
    bool wordEnds = end == page.size() || !(std::isalnum(static_cast<unsigned char>(page[end])) || page[end] == '-');
    bool wordStarts = at == 0 || !(std::isalnum(static_cast<unsigned char>(page[at - 1])) || page[at - 1] == '-');
    if (wordStarts && wordEnds) return true;
  }
  return false;
}

// An entry of its own: a tagged paragraph whose tag holds the word.
bool hasEntry(const std::string& page, const std::string& word) {
  // The tag is the line right after one that is exactly .TP. Quotes and commas become blanks
  // first, so a tag such as .BR --help , yields the words .BR and --help, and the word sought must
  // equal one of them.
  std::istringstream lines(page);
  std::string line, previous;
  while (std::getline(lines, line)) {
    if (previous == ".TP") {
      for (char& c : line) {
        if (c == '"' || c == ',') c = ' ';
      }
      std::istringstream words(line);
      for (std::string w; words >> w;) {
        if (w == word) return true;
      }
    }
    previous = line;
  }
  return false;
}

// Kept by hand: a command gone from the help fails the test below, while a new one is checked only
// once it is added here.
std::vector<std::string> kestreldirCommands() {
  return {"lookup", "search", "areas", "private", "build", "dump", "sample"};
}

TEST(ManualPage, KestreldirPageNamesEveryOptionAndCommandOfItsHelp) {
  const std::string page = pageText("kestreldir.1");
  std::string help = output(quoted(KESTRELDIR_PATH) + " --help");
  ASSERT_NE(help.find("Usage: kestreldir"), std::string::npos);
  for (const std::string& command : kestreldirCommands()) {
    // The line break, two blanks before and one after tie the match to the help's command list, so
    // the word in running text does not count.
    EXPECT_NE(help.find("\n  " + command + " "), std::string::npos) << command << " is no longer in --help";
    EXPECT_TRUE(hasEntry(page, command)) << "kestreldir.1 has no entry for the command " << command;
    // Options named only in a command's own help join the general ones, so the loop below checks
    // them all against the page.
    help += output(quoted(KESTRELDIR_PATH) + " " + command + " --help");
  }
  for (const std::string& option : disttest::optionsOf(help)) {
    EXPECT_TRUE(namesOption(page, option)) << "kestreldir.1 does not name " << option << " of --help";
    EXPECT_TRUE(hasEntry(page, option)) << "kestreldir.1 has no entry for " << option;
  }
  for (const char* section : {".SH EXIT STATUS", ".SH FILES", ".SH EXAMPLES", ".SH ENVIRONMENT"}) {
    EXPECT_NE(page.find(section), std::string::npos) << section;
  }
}

// The device's options and script commands are those of every device program.
TEST(ManualPage, ProgramPageNamesEveryDeviceOptionAndScriptCommand) {
  const std::string page = pageText("kestrelcallerbox.1");
  const std::string options = output(quoted(KCB_SAMPLE_PROGRAM) + " --help");
  ASSERT_NE(options.find("--device"), std::string::npos) << options;
  for (const std::string& option : disttest::optionsOf(options)) {
    EXPECT_TRUE(namesOption(page, option)) << "kestrelcallerbox.1 does not name " << option << " of --help";
  }

  // Every exit status the usage names has its entry under EXIT STATUS.
  const std::string exits = page.substr(page.find(".SH EXIT STATUS"), page.find(".SH EXAMPLES") - page.find(".SH EXIT STATUS"));
  // Reads from the heading to the end of the usage. If the heading is missing, find gives npos and
  // substr throws, so the test cannot pass unnoticed.
  std::istringstream statusWords(options.substr(options.find("Exit status:")));
  int statuses = 0;
  for (std::string word; statusWords >> word;) {
    // A status counts only as a word of one digit: 2 is taken, while 10 or 2: is passed over.
    if (word.size() != 1 || !std::isdigit(static_cast<unsigned char>(word[0]))) continue;
    ++statuses;
    EXPECT_TRUE(hasEntry(exits, word)) << "kestrelcallerbox.1 has no exit status " << word;
  }
  // Guards the loop above, which would pass without checking anything if the usage were laid out
  // differently.
  EXPECT_GE(statuses, 5);

  disttest::TempFolder device;
  // The program is asked for its script commands by a script of one line, help, on standard input,
  // with a fresh folder as its device.
  const std::string help =
      output("printf 'help\\n' | " + quoted(KCB_SAMPLE_PROGRAM) + " --device " + quoted(device.path().string()) +
             " --script - 2>/dev/null");
  std::vector<std::string> commands;
  std::istringstream lines(help);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::string first;
    words >> first;
    // The help lists commands in two ways. An indented line gives its first word; a line such as
    // "Other commands: a b" gives a and b. A heading that ends in a colon gives none.
    if (line.rfind("  ", 0) == 0) {
      commands.push_back(first);
    } else if (line.find("commands:") != std::string::npos && line.back() != ':') {
      for (std::string name; words >> name;) {
        if (name != "commands:") commands.push_back(name);
      }
    }
  }
  ASSERT_GT(commands.size(), 10u) << help;
  for (const std::string& command : commands) {
    EXPECT_TRUE(hasEntry(page, command)) << "kestrelcallerbox.1 has no entry for the script command " << command
                                         << " that help lists";
  }
}

}  // namespace
