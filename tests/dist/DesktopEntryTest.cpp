// The desktop entry: a name and a comment for Vietnamese desktops beside the plain ones, and a
// command that starts the program in its window.

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>

#include "Commands.h"

namespace {

std::map<std::string, std::string> entryKeys(const std::string& text) {
  std::map<std::string, std::string> keys;
  std::istringstream lines(text);
  bool inEntry = false;
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty() && line.front() == '[') inEntry = line == "[Desktop Entry]";
    const auto equals = line.find('=');
    if (inEntry && equals != std::string::npos) keys[line.substr(0, equals)] = line.substr(equals + 1);
  }
  return keys;
}

TEST(DesktopEntry, NamesTheProgramInVietnameseTooAndStartsItsWindow) {
  auto keys = entryKeys(disttest::readFile(std::filesystem::path(KCB_DIST_DIR) / "kestrelcallerbox.desktop"));
  EXPECT_EQ(keys["Type"], "Application");
  for (const char* key : {"Name", "Name[vi]", "GenericName", "GenericName[vi]", "Comment", "Comment[vi]"}) {
    EXPECT_FALSE(keys[key].empty()) << key;
  }
  EXPECT_EQ(keys["GenericName[vi]"], "Nhận biết người gọi");
  EXPECT_EQ(keys["Exec"], "kestrelcallerbox --view qt");
  EXPECT_EQ(keys["Icon"], "kestrelcallerbox");
}

}  // namespace
