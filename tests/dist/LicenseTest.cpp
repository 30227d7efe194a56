// One licence, named alike wherever it is stated, and the desktop program's AppStream metainfo
// as the validator reads it.

#include <gtest/gtest.h>

#include <string>

#include "Commands.h"

namespace {

using disttest::output;
using disttest::quoted;

// One licence text, one identifier: a change of licence has to reach the text file, its copy under
// LICENSES, the three documents and both programs, or this test fails.
TEST(License, EveryPlaceNamesTheLicenceOfLicenseFile) {
  const std::filesystem::path source(KCB_SOURCE_DIR);
  const std::string text = disttest::readFile(source / "LICENSE");
  ASSERT_NE(text.find("GNU GENERAL PUBLIC LICENSE"), std::string::npos);
  ASSERT_NE(text.find("Version 3, 29 June 2007"), std::string::npos);
  // The copy is compared whole, so even a difference in line breaks fails.
  EXPECT_EQ(disttest::readFile(source / "LICENSES/GPL-3.0-or-later.txt"), text);
  const std::string id = "GPL-3.0-or-later";
  for (const char* file : {"REUSE.toml", "README.md", "dist/kestrelcallerbox.metainfo.xml"})
    EXPECT_NE(disttest::readFile(source / file).find(id), std::string::npos) << file;
  for (const std::string& program : {std::string(KESTRELDIR_PATH), std::string(KCB_SAMPLE_PROGRAM)})
    EXPECT_NE(output(quoted(program) + " --version").find("License " + id), std::string::npos) << program;
}

TEST(License, TheMetainfoValidates) {
  // A non-zero status means the shell finds no such tool; the test is then skipped, since the
  // machine and not the metainfo falls short.
  if (std::system("command -v appstreamcli >/dev/null") != 0) GTEST_SKIP() << "appstreamcli is not installed";
  const std::string file = std::string(KCB_DIST_DIR) + "/kestrelcallerbox.metainfo.xml";
  // The validator's report goes to /dev/null here, so on a failure it is run again to put its
  // words into the message. With --no-net the result does not depend on a connection.
  EXPECT_EQ(std::system(("appstreamcli validate --no-net " + quoted(file) + " >/dev/null").c_str()), 0)
      << output("appstreamcli validate --no-net " + quoted(file));
  // It launches the desktop entry that is installed beside it.
  EXPECT_NE(disttest::readFile(file).find("<launchable type=\"desktop-id\">kestrelcallerbox.desktop</launchable>"),
            std::string::npos);
  EXPECT_TRUE(std::filesystem::exists(std::string(KCB_DIST_DIR) + "/kestrelcallerbox.desktop"));
}

}  // namespace
