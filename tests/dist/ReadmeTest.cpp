// The README's examples run as a reader would run them, and what they print compared with what
// the README shows.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "Commands.h"

namespace {

using disttest::quoted;

using Block = std::vector<std::string>;

// The README's fenced blocks, each as its lines.
std::vector<Block> readmeBlocks() {
  std::istringstream text(disttest::readFile(std::filesystem::path(KCB_SOURCE_DIR) / "README.md"));
  std::vector<Block> blocks;
  bool inside = false;
  for (std::string line; std::getline(text, line);) {
    if (line.rfind("```", 0) == 0) {
      inside = !inside;
      if (inside) blocks.emplace_back();
      continue;
    }
    if (inside) blocks.back().push_back(line);
  }
  return blocks;
}

// The first block whose first line starts with the text.
Block blockStartingWith(const std::string& start) {
  for (const Block& b : readmeBlocks())
    if (!b.empty() && b.front().rfind(start, 0) == 0) return b;
  return {};
}

// A line without its note: two blanks or more, then # and the rest.
std::string withoutNote(const std::string& line) {
  static const std::regex note(R"( {2,}#.*$)");
  return std::regex_replace(line, note, "");
}

struct Shell {
  int status;
  std::string out;
  std::string err;
};

Shell shell(const std::string& command, const disttest::TempFolder& home) {
  const std::filesystem::path err = home.path() / "stderr";
  const std::string line = "cd " + quoted(home.path().string()) + " && env -u XDG_DATA_HOME -u DISPLAY -u WAYLAND_DISPLAY -u LC_ALL -u LANGUAGE LANG=C.UTF-8 HOME=" +
                           quoted(home.path().string()) + " PATH=" +
                           quoted(std::filesystem::path(KESTRELDIR_PATH).parent_path().string()) + ":\"$PATH\" bash -c " +
                           quoted(command) + " 2>" + quoted(err.string()) + " </dev/null";
  std::string out;
  int status = -1;
  if (std::FILE* p = ::popen(line.c_str(), "r")) {
    char buffer[4096];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, p)) out.append(buffer, n);
    status = ::pclose(p);
  }
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out, disttest::readFile(err)};
}

// Each `$ kestreldir ...` line on the sample directory, in order, in the tool's block and in
// the languages' one; the lines after it are what it prints (on either stream).
TEST(Readme, TheToolsExamplesPrintWhatTheReadmeShows) {
  Block block = blockStartingWith("$ kestreldir");
  ASSERT_GT(block.size(), 10u);
  const Block languages = blockStartingWith("$ LANG=vi_VN.UTF-8 kestreldir");
  ASSERT_FALSE(languages.empty());
  block.insert(block.end(), languages.begin(), languages.end());
  disttest::TempFolder home;
  ASSERT_EQ(shell("kestreldir sample", home).status, 0);
  for (std::size_t k = 0; k < block.size();) {
    const std::string command = withoutNote(block[k].substr(2));
    std::string shown;
    for (++k; k < block.size() && block[k].rfind("$ ", 0) != 0; ++k) shown += block[k] + "\n";
    const Shell run = shell(command, home);
    if (shown.empty()) {
      EXPECT_EQ(run.err, "") << command;
      EXPECT_LE(run.status, 1) << command;
    } else {
      EXPECT_EQ(run.out + run.err, shown) << command;
    }
  }
}

#ifdef KCB_PROGRAM
// The walk-through that make run plays without a terminal: every line the README shows is
// printed, in that order (the README leaves lines out where it says "...", and the call's time
// differs from run to run).
TEST(Readme, TheWalkThroughShowsWhatTheReadmeShows) {
  const Block block = blockStartingWith("$ make run </dev/null");
  ASSERT_GT(block.size(), 10u);
  disttest::TempFolder home;
  const Shell run = shell(std::string(KCB_PROGRAM) + " --view console --script " +
                              quoted(std::string(KCB_SOURCE_DIR) + "/app/demo.script") + " 2>&1",
                          home);
  EXPECT_EQ(run.status, 1) << run.out;
  std::istringstream printed(run.out);
  std::string line;
  static const std::regex time(R"(\d\d:\d\d:\d\d \d\d/\d\d)");
  for (std::size_t k = 1; k < block.size(); ++k) {
    std::string want = withoutNote(block[k]);
    while (!want.empty() && want.back() == ' ') want.pop_back();
    if (want.find("...") != std::string::npos && want.find_first_not_of(" .") == std::string::npos) continue;
    if (want.rfind("kestrelcallerbox: a new device", 0) == 0) want.replace(want.find("~"), 1, home.path().string());
    const std::regex expected(std::regex_replace(std::regex_replace(want, std::regex(R"([\\^$.|?*+()\[\]{}])"), R"(\$&)"),
                                                 std::regex(R"(\d\d:\d\d:\d\d \d\d/\d\d)"), R"(\d\d:\d\d:\d\d \d\d/\d\d)"));
    bool found = false;
    while (!found && std::getline(printed, line)) found = std::regex_match(line, expected);
    ASSERT_TRUE(found) << "the README shows, and the walk-through does not print (in this order): " << want;
  }
}

// The menu walk-through, typed as it stands (its notes dropped), runs without a failing line.
TEST(Readme, TheMenuWalkThroughRunsAsItStands) {
  const Block block = blockStartingWith("tray 5000  ");
  ASSERT_GT(block.size(), 10u);
  disttest::TempFolder home;
  std::string script;
  for (const std::string& line : block) script += withoutNote(line) + "\n";
  std::ofstream(home.path() / "menus.script") << script;
  const Shell run = shell(std::string(KCB_PROGRAM) + " --strict --script menus.script >/dev/null", home);
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_EQ(run.err.find("script:"), std::string::npos) << run.err;
}
#endif

}  // namespace
