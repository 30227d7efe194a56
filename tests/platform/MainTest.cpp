#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "CommandLine.h"
#include "DeviceFixture.h"

namespace {

using platform::launcher::parseCommandLine;

TEST(MainOptions, DeviceOptionsAndProgramArguments) {
  const auto line = parseCommandLine(
      {"--device", "/tmp/dev", "-x", "--view", "console", "--script", "-", "--screen", "480x640", "tail"}, "", "/h");
  EXPECT_TRUE(line.error.empty()) << line.error;
  EXPECT_FALSE(line.help);
  EXPECT_EQ(line.device.root, "/tmp/dev");
  EXPECT_EQ(line.device.view, "console");
  EXPECT_TRUE(line.viewGiven);
  const auto desktop = parseCommandLine({"--view", "qt"}, "", "/h");
  EXPECT_TRUE(desktop.error.empty()) << desktop.error;
  EXPECT_EQ(desktop.device.view, "qt");
  EXPECT_EQ(line.device.script, "-");
  EXPECT_EQ(line.device.screenWidth, 480);
  EXPECT_EQ(line.device.screenHeight, 640);
  EXPECT_EQ(line.device.programArgs, (std::vector<std::string>{"-x", "tail"}));
  EXPECT_TRUE(parseCommandLine({"--help"}, "", "/h").help);
}

TEST(MainOptions, DefaultRoot) {
  EXPECT_EQ(parseCommandLine({}, "/xdg", "/h").device.root, "/xdg/kestrelcallerbox/device");
  EXPECT_EQ(parseCommandLine({}, "", "/h").device.root, "/h/.local/share/kestrelcallerbox/device");
  const auto plain = parseCommandLine({}, "", "/h");
  EXPECT_EQ(plain.device.view, "none");
  EXPECT_FALSE(plain.viewGiven);
  EXPECT_EQ(plain.device.screenWidth, 240);
  EXPECT_EQ(plain.device.screenHeight, 320);
  EXPECT_FALSE(plain.device.startHidden);
}

TEST(MainOptions, ThisMachinesOwnDeviceAndAHiddenStart) {
  const struct {
    std::vector<std::string> args;
    bool own;
  } cases[] = {
      {{}, true},
      {{"--device", "/xdg/kestrelcallerbox/device"}, true},
      {{"--device", "/xdg/kestrelcallerbox/./device/"}, true},
      {{"--device", "/tmp/dev"}, false},
  };
  for (const auto& c : cases) EXPECT_EQ(parseCommandLine(c.args, "/xdg", "/h").device.ownDevice, c.own) << c.args.size();
  const auto hidden = parseCommandLine({"--view", "qt", "--hidden"}, "", "/h");
  EXPECT_TRUE(hidden.device.startHidden);
  EXPECT_TRUE(hidden.device.programArgs.empty());
}

TEST(MainOptions, BadOptions) {
  const std::vector<std::vector<std::string>> cases = {
      {"--view", "gtk"}, {"--screen", "0x320"}, {"--screen", "240"}, {"--screen", "ax320"},
      {"--screen", "240x320x"}, {"--device"}, {"--device", ""}, {"--script"}, {"--view"},
      {"--line", "pots"}, {"--line", "emulated:0"}, {"--line", ""}, {"--line"},
  };
  for (const auto& args : cases) EXPECT_FALSE(parseCommandLine(args, "", "/h").error.empty()) << args[0];
  // A value that is an option is a forgotten value, not a folder named "--script".
  const auto forgotten = parseCommandLine({"--device", "--script", "x"}, "", "/h");
  EXPECT_EQ(forgotten.error, "--device needs a value, and --script is an option (write ./--script for a file of that name)");
  EXPECT_FALSE(parseCommandLine({"--script", "-h"}, "", "/h").error.empty());
  EXPECT_TRUE(parseCommandLine({"--script", "-"}, "", "/h").error.empty());
  EXPECT_TRUE(parseCommandLine({"-h"}, "", "/h").help);
  EXPECT_TRUE(parseCommandLine({"--version"}, "", "/h").version);
}

TEST(MainOptions, TheLineIsTheKeptOneUnlessGiven) {
  EXPECT_EQ(parseCommandLine({}, "", "/h").device.line, "");
  const auto emulated = parseCommandLine({"--line", "emulated"}, "", "/h");
  EXPECT_EQ(emulated.error, "");
  EXPECT_EQ(emulated.device.line, "emulated");
}

// The sample program run as its own process.
class MainProcess : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "kcb-main-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir = pattern;
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }

  int run(const std::string& args) {
    const std::string command = std::string(KCB_SAMPLE_PROGRAM) + " " + args + " >" + (dir / "out").string() +
                                " 2>" + (dir / "err").string() +
                                (args.find('<') == std::string::npos ? " </dev/null" : "");
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::string read(const char* name) {
    std::ifstream in(dir / name);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  std::filesystem::path dir;
};

TEST_F(MainProcess, BadOptionsGiveUsageAndExitTwo) {
  const std::pair<const char*, const char*> cases[] = {
      {"--view gtk", "usage:"}, {"--screen 12", "usage:"}, {"--device", "usage:"},
      {"--script /no/such/script", "cannot read the script"},
  };
  for (const auto& [args, message] : cases) {
    EXPECT_EQ(run(args), 2) << args;
    EXPECT_NE(read("err").find(message), std::string::npos) << args;
  }
}

TEST_F(MainProcess, TheDesktopWindowNeedsADesktop) {
  const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM " + std::string(KCB_SAMPLE_PROGRAM) +
                              " --view qt --device " + (dir / "device").string() + " 2>" + (dir / "err").string() +
                              " </dev/null";
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_EQ(read("err").rfind("sample_program: --view qt: ", 0), 0u) << read("err");
}

TEST_F(MainProcess, HelpPrintsUsageAndVersionTheVersion) {
  EXPECT_EQ(run("--help"), 0);
  EXPECT_NE(read("out").find("--script FILE"), std::string::npos);
  const std::string help = read("out");
  EXPECT_EQ(run("-h"), 0);
  EXPECT_EQ(read("out"), help);
  EXPECT_EQ(run("--version"), 0);
  EXPECT_EQ(read("out"), "sample_program " KCB_VERSION "\n");
}

TEST_F(MainProcess, RunsTheProgramUnderAScript) {
  {
    std::ofstream script(dir / "script");
    script << "type 10 Ann\ntap 11\ndump";  // the last line without its line break
  }
  const std::string device = "--device " + (dir / "device").string() + " --screen 480x640 ";
  const std::string script = (dir / "script").string();
  for (const std::string& args : {device + "--script " + script, device + "--script - <" + script}) {
    EXPECT_EQ(run(args), 1) << args;  // the sample's answer to the closing WM_CLOSE
    EXPECT_TRUE(std::filesystem::is_directory(dir / "device"));
    const std::string out = read("out");
    bool ok = false;
    const devicetest::Json dump = devicetest::parseJson(out.substr(0, out.find('\n')), &ok);
    ASSERT_TRUE(ok) << args << ": " << out;
    EXPECT_EQ(dump["screen"][0].integer(), 480);
    EXPECT_EQ(dump["windows"][0]["controls"].find("id", 14)["text"].string, "Hello, Ann");
  }
}

// A line that cannot be carried out is named by its number and a short excerpt, however long
// it is; with --strict the first one ends the run with a status of its own.
TEST_F(MainProcess, FailingScriptLinesAreNamedAndStrictEndsTheRun) {
  {
    std::ofstream script(dir / "script");
    script << "# set up\nfrobnicate now\nzz" << std::string(1 << 20, 'A') << "\ntap 11\ndump\n";
  }
  const std::string args = "--device " + (dir / "device").string() + " --script " + (dir / "script").string();
  EXPECT_EQ(run(args), 1);  // the sample's answer to the closing WM_CLOSE
  const std::string err = read("err");
  EXPECT_EQ(err.rfind("script: line 2 (\"frobnicate now\"): unknown command: frobnicate\n", 0), 0u) << err;
  EXPECT_NE(err.find("\nscript: line 3 (\"zzAAAA"), std::string::npos) << err.substr(0, 500);
  EXPECT_LT(err.size(), 1000u);
  EXPECT_NE(read("out").find("\"windows\""), std::string::npos);

  {
    std::ofstream script(dir / "script");
    script << "frobnicate now\ntap 9999\ndump\n";
  }
  EXPECT_EQ(run(args + " --strict"), 3);
  EXPECT_EQ(read("err"), "script: line 1 (\"frobnicate now\"): unknown command: frobnicate\n");
  EXPECT_EQ(read("out"), "");
}

TEST_F(MainProcess, ConsoleViewReadsCommandsFromTheTerminal) {
  {
    std::ofstream input(dir / "input");
    input << "help\ntap 11\n";
  }
  const std::string command = std::string(KCB_SAMPLE_PROGRAM) + " --view console --device " + (dir / "device").string() +
                              " <" + (dir / "input").string() + " >" + (dir / "out").string() + " 2>&1";
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  const std::string out = read("out");
  EXPECT_NE(out.find("== Sample == [ok]"), std::string::npos) << out;
  EXPECT_NE(out.find("tap ID"), std::string::npos);
  EXPECT_NE(out.find("[14] static \"Hello, \""), std::string::npos) << out;
}

}  // namespace
