// The install rules, laid under a staging folder as a packager lays them, and taken away
// again by the manifest they leave.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Commands.h"

namespace {

using disttest::output;
using disttest::quoted;

// make install as a packager runs it, then make uninstall with the build folder gone (make clean).
TEST(Install, LaysStrippedProgramsAndTheirFilesAndUninstallNeedsNoBuildFolder) {
  disttest::TempFolder stage;
  const std::string where = " DESTDIR=" + quoted(stage.path().string()) + " PREFIX=/opt/kcb";
  const std::string make = "make --no-print-directory -C " + quoted(KCB_SOURCE_DIR);
  ASSERT_EQ(std::system((make + " install-built BUILD_DIR=" + quoted(KCB_BINARY_DIR) + where + " >/dev/null").c_str()), 0);
  const std::filesystem::path root = stage.path() / "opt/kcb";
  std::vector<std::string> expected = {"bin/kestreldir", "share/man/man1/kestreldir.1",
                                       "share/bash-completion/completions/kestreldir",
                                       "share/doc/kestrelcallerbox/LICENSE", "share/doc/kestrelcallerbox/README.md",
                                       "share/kestrelcallerbox/install_manifest.txt",
                                       "share/locale/en/LC_MESSAGES/kestrelcallerbox.mo",
                                       "share/locale/vi/LC_MESSAGES/kestrelcallerbox.mo", KCB_PHONE_NUMBER_MODULE};
#ifdef KCB_INSTALLS_PROGRAM
  expected.insert(expected.end(), {"bin/kestrelcallerbox", "share/man/man1/kestrelcallerbox.1",
                                   "share/bash-completion/completions/kestrelcallerbox",
                                   "lib/kestrelcallerbox/kcb-line-modem.so"});
#endif
#ifdef KCB_INSTALLS_DESKTOP
  expected.insert(expected.end(), {"share/applications/kestrelcallerbox.desktop",
                                   "share/icons/hicolor/scalable/apps/kestrelcallerbox.svg",
                                   "share/metainfo/org.kestrelcallerbox.KestrelCallerBox.metainfo.xml",
                                   "lib/kestrelcallerbox/kcb-view-qt.so"});
#endif
  for (const std::string& file : expected) EXPECT_TRUE(std::filesystem::is_regular_file(root / file)) << file;
  EXPECT_EQ(output(quoted((root / "bin/kestreldir").string()) + " --version"),
            "kestreldir " KCB_VERSION "\n" KCB_LICENSE_NOTICE "\n");
  for (const char* program : {"bin/kestreldir", "bin/kestrelcallerbox"}) {
    if (!std::filesystem::exists(root / program)) continue;
    const std::string sections = output("readelf -S --wide " + quoted((root / program).string()));
    ASSERT_NE(sections.find(".text"), std::string::npos) << program;
    EXPECT_EQ(sections.find(".debug_info"), std::string::npos) << program << " is not stripped";
  }
#ifdef KCB_INSTALLS_DESKTOP
  // The installed program finds its desktop view's module beside its own folder.
  {
    disttest::TempFolder run;
    const std::string script = (run.path() / "script").string();
    std::ofstream(script) << "screenshot " << (run.path() / "shot.png").string() << "\n";
    const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=offscreen " +
                                quoted((root / "bin/kestrelcallerbox").string()) + " --view qt --device " +
                                quoted((run.path() / "device").string()) + " --script " + quoted(script) +
                                " >/dev/null 2>&1 </dev/null";
    std::system(command.c_str());
    EXPECT_TRUE(std::filesystem::is_regular_file(run.path() / "shot.png"));
  }
#endif
  // The installed tool reads today's numbers through the module laid beside it, not the one
  // of the build tree (the loader names each library it starts).
  const std::string todays = output("LD_DEBUG=libs " + quoted((root / "bin/kestreldir").string()) + " --data " +
                                    quoted(stage.path().string()) + " --plan today --json lookup 0912345678 2>&1");
  EXPECT_NE(todays.find("\"e164\": \"+84912345678\""), std::string::npos) << todays;
  EXPECT_NE(todays.find("calling init: " + (root / "bin/../" KCB_PHONE_NUMBER_MODULE).string()), std::string::npos);

  // The manifest beside the files names every one of them (itself too), without DESTDIR.
  std::istringstream manifest(disttest::readFile(root / "share/kestrelcallerbox/install_manifest.txt"));
  std::vector<std::string> listed;
  for (std::string file; std::getline(manifest, file);) {
    EXPECT_EQ(file.rfind("/opt/kcb/", 0), 0u) << file;
    listed.push_back(file.substr(std::string("/opt/kcb/").size()));
  }
  std::sort(listed.begin(), listed.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(listed, expected);

  ASSERT_EQ(std::system((make + " uninstall BUILD_DIR=/nonexistent" + where + " >/dev/null").c_str()), 0);
  for (const auto& entry : std::filesystem::recursive_directory_iterator(stage.path())) {
    EXPECT_TRUE(entry.is_directory()) << entry.path();
  }
  EXPECT_FALSE(std::filesystem::exists(root / "share/kestrelcallerbox"));
  EXPECT_NE(std::system((make + " uninstall" + where + " 2>/dev/null").c_str()), 0) << "nothing is left to uninstall";
}

}  // namespace
