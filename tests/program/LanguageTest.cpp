// The device's own words follow the locale; the program's texts are its own in every locale.

#include <gtest/gtest.h>

#include <string>

#include "ProgramProcess.h"
#include "dist/Commands.h"

namespace programtest {
namespace {

using disttest::output;

// Runs the same script under two locales. The console's notice, usage and error must change, while
// the program's button and title must not.
TEST_F(ProgramProcess, TheConsoleSpeaksTheLocalesLanguageAndTheProgramItsOwn) {
  const struct {
    const char* locale;
    const char* nothingShown;
    const char* usage;
    const char* ringRefused;
  } cases[] = {
      {"LANG=C.UTF-8", "(no window shown)", "usage: kestrelcallerbox [OPTION]...", "(\"ring\"): usage: ring NUMBER [NAME]\n"},
      {"LANG=vi_VN.UTF-8", "(không có cửa sổ nào hiện)", "cách dùng: kestrelcallerbox [TÙY CHỌN]...",
       "(\"ring\"): cách dùng: ring NUMBER [NAME]\n"},
  };
  for (const auto& c : cases) {
    // LC_ALL and LANGUAGE would override LANG, so they are removed from the environment first.
    const std::string env = std::string("env -u LC_ALL -u LANGUAGE ") + c.locale + " '" + KCB_PROGRAM + "'";
    // A ring without a number is refused on purpose, to get the usage error. Error output is
    // merged in, so one string holds both kinds of text.
    const std::string out = output("printf 'tray 5000\\nring\\n' | " + env + " --device '" + device.string() +
                                    "' --view console --script - 2>&1");
    EXPECT_NE(out.find(c.nothingShown), std::string::npos) << c.locale << out;
    EXPECT_NE(out.find(c.ringRefused), std::string::npos) << c.locale << out;
    EXPECT_NE(out.find("[1013] button \"Tìm kiếm \""), std::string::npos) << c.locale << out;
    EXPECT_NE(out.find("== KestrelCallerBox 2.0. =="), std::string::npos) << c.locale << out;
    // The help has to begin with the usage line, not merely contain it.
    EXPECT_EQ(output(env + " --help").rfind(c.usage, 0), 0u) << c.locale;
  }
}

}  // namespace
}  // namespace programtest
