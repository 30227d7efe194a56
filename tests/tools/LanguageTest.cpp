// One language per run: the tool's messages in the language the locale asks for, also where
// that locale is not installed; English where it asks for none the catalogues have.

#include <gtest/gtest.h>

#include <string>

#include "TestFolder.h"
#include "dist/Commands.h"

namespace {

using disttest::quoted;

// What the tool prints (standard output and error) run with environment settings (NAME=VALUE
// ...) and arguments.
std::string said(const std::string& environment, const std::string& arguments) {
  return disttest::output("env -u LC_ALL -u LC_MESSAGES -u LANG -u LANGUAGE " + environment + " " +
                          quoted(KESTRELDIR_PATH) + " " + arguments + " 2>&1");
}

TEST(Language, TheLocaleChoosesTheCatalogue) {
  TestFolder data;
  const std::string refused = "--data " + quoted(data.path().string()) + " private add --area 4 12345 A B";
  const std::string english = "kestreldir: invalid number (shorter than 6 digits)\n";
  // The editor's own words where the locale is Vietnamese, and nothing English beside them.
  const std::string vietnamese = "kestreldir: Số máy không hợp lệ (ngắn hơn 6 chữ số)\n";
  const struct {
    const char* environment;
    const std::string& message;
  } cases[] = {
      {"", english},
      {"LANG=C", english},
      {"LANG=en_US.UTF-8", english},
      {"LANG=vi_VN.UTF-8", vietnamese},
      {"LANG=vi_VN", vietnamese},
      {"LANG=en_US.UTF-8 LC_MESSAGES=vi_VN.UTF-8", vietnamese},
      {"LANG=vi_VN.UTF-8 LC_ALL=C", english},
      {"LANG=C.UTF-8 LANGUAGE=vi", vietnamese},
      {"LANG=fr_FR.UTF-8", english},
  };
  for (const auto& c : cases) EXPECT_EQ(said(c.environment, refused), c.message) << c.environment;
}

TEST(Language, EveryTextOfTheToolHasItsVietnamese) {
  const std::string help = said("LANG=vi_VN.UTF-8", "--help");
  EXPECT_NE(help.find("Cách dùng: kestreldir"), std::string::npos) << help;
  EXPECT_EQ(help.find("Usage"), std::string::npos) << help;
  EXPECT_NE(said("LANG=vi_VN.UTF-8", "frobnicate").find("lệnh không rõ 'frobnicate'"), std::string::npos);
}

}  // namespace
