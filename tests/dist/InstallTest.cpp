// The install rules, laid under a staging folder as a packager lays them, and taken away
// again by the manifest they leave.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Commands.h"

namespace {

using disttest::output;
using disttest::quoted;

TEST(Install, LaysTheProgramsManualsAndCompletionUnderDestdirAndTheManifestTakesThemAway) {
  disttest::TempFolder stage;
  // A component of its own leaves its own manifest, not the one a real install left.
  const std::string install = "DESTDIR=" + quoted(stage.path().string()) + " " + quoted(KCB_CMAKE) + " --install " +
                              quoted(KCB_BINARY_DIR) + " --prefix /opt/kcb --component Unspecified >/dev/null";
  ASSERT_EQ(std::system(install.c_str()), 0);
  const std::filesystem::path root = stage.path() / "opt/kcb";
  std::vector<std::string> expected = {"bin/kestreldir", "share/man/man1/kestreldir.1",
                                       "share/bash-completion/completions/kestreldir", KCB_PHONE_NUMBER_MODULE};
#ifdef KCB_INSTALLS_PROGRAM
  expected.insert(expected.end(), {"bin/kestrelcallerbox", "share/man/man1/kestrelcallerbox.1",
                                   "lib/kestrelcallerbox/kcb-line-modem.so"});
#endif
#ifdef KCB_INSTALLS_DESKTOP
  expected.insert(expected.end(), {"share/applications/kestrelcallerbox.desktop",
                                   "share/icons/hicolor/scalable/apps/kestrelcallerbox.svg",
                                   "lib/kestrelcallerbox/kcb-view-qt.so"});
#endif
  for (const std::string& file : expected) EXPECT_TRUE(std::filesystem::is_regular_file(root / file)) << file;
  EXPECT_EQ(output(quoted((root / "bin/kestreldir").string()) + " --version"), "kestreldir " KCB_VERSION "\n");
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

  // Every file laid is in the manifest (named without DESTDIR, as make uninstall takes it), and
  // removing what it lists leaves no file behind.
  std::istringstream manifest(disttest::readFile(std::filesystem::path(KCB_BINARY_DIR) / "install_manifest_Unspecified.txt"));
  std::size_t listed = 0;
  for (std::string file; std::getline(manifest, file);) {
    EXPECT_EQ(file.rfind("/opt/kcb/", 0), 0u) << file;
    EXPECT_TRUE(std::filesystem::remove(stage.path().string() + file)) << file;
    ++listed;
  }
  EXPECT_EQ(listed, expected.size());
  for (const auto& entry : std::filesystem::recursive_directory_iterator(stage.path())) {
    EXPECT_TRUE(entry.is_directory()) << entry.path();
  }
}

}  // namespace
