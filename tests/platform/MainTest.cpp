/*
 * Checks how the launcher reads its command line and how a whole run of the sample program ends.
 * The option tests call the parser directly and look at the result, so they start no process. The
 * process tests run the program through the shell, with its output caught in files in a temporary
 * folder made for each test, and compare exit status and text. Status 1 is the sample's own
 * result, 2 a refused command line or failed output, 3 a strict script's first error, and 4 a
 * start that failed.
 */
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

TEST(MainOptions, DeviceOptions) {
  // The second argument is the user's data folder and the third the home folder. Passing them in
  // keeps the result independent of the environment the tests run in.
  const auto line = parseCommandLine(
      {"--device", "/tmp/dev", "--view", "console", "--script", "-", "--screen", "480x640"}, "", "/h");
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
  EXPECT_TRUE(line.device.programArgs.empty());
  EXPECT_FALSE(line.unattended);
  // An explicit "none" asks for a run with nothing shown, which is what unattended records; the
  // console view above does not set it.
  EXPECT_TRUE(parseCommandLine({"--view", "none"}, "", "/h").unattended);
  EXPECT_TRUE(parseCommandLine({"--help"}, "", "/h").help);
}

// The data folder wins when it is given. When it is empty, the path is built from the home folder
// with .local/share added.
TEST(MainOptions, DefaultRoot) {
  EXPECT_EQ(parseCommandLine({}, "/xdg", "/h").device.root, "/xdg/kestrelcallerbox/device");
  EXPECT_EQ(parseCommandLine({}, "", "/h").device.root, "/h/.local/share/kestrelcallerbox/device");
  const auto plain = parseCommandLine({}, "", "/h");
  EXPECT_EQ(plain.device.view, "none");
  // The default view is "none" too, so only this flag tells a user's choice from the default.
  EXPECT_FALSE(plain.viewGiven);
  EXPECT_EQ(plain.device.screenWidth, 240);
  EXPECT_EQ(plain.device.screenHeight, 320);
  EXPECT_FALSE(plain.device.startHidden);
}

TEST(MainOptions, ThisMachinesOwnDeviceAndAHiddenStart) {
  // The folder counts as the machine's own by where it is, not by whether --device was given. The
  // third row differs from the default only by "./" and a final slash and still matches; /tmp/dev
  // does not.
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
  // --hidden is used up by the launcher and not passed on to the program.
  EXPECT_TRUE(hidden.device.programArgs.empty());
}

TEST(MainOptions, BadOptions) {
  // A screen size needs two positive numbers and nothing after them, so a zero width, a missing
  // height and a trailing "x" are all refused. "--devic" shows that a shortened option is not
  // accepted, even after a valid one.
  const std::vector<std::vector<std::string>> cases = {
      {"--view", "gtk"}, {"--screen", "0x320"}, {"--screen", "240"}, {"--screen", "ax320"},
      {"--screen", "240x320x"}, {"--device"}, {"--device", ""}, {"--script"}, {"--view"},
      {"--bogus"}, {"-x"}, {"tail"}, {"--view", "none", "--devic", "/tmp"},
      {"--line", "pots"}, {"--line", "emulated:0"}, {"--line", ""}, {"--line"},
  };
  for (const auto& args : cases) EXPECT_FALSE(parseCommandLine(args, "", "/h").error.empty()) << args[0];
  // A value that is an option is a forgotten value, not a folder named "--script".
  const auto forgotten = parseCommandLine({"--device", "--script", "x"}, "", "/h");
  EXPECT_EQ(forgotten.error, "--device needs a value, and --script is an option (write ./--script for a file of that name)");
  // "-h" is an option and so no value for --script, while a lone "-" is a value.
  EXPECT_FALSE(parseCommandLine({"--script", "-h"}, "", "/h").error.empty());
  EXPECT_TRUE(parseCommandLine({"--script", "-"}, "", "/h").error.empty());
  EXPECT_TRUE(parseCommandLine({"-h"}, "", "/h").help);
  EXPECT_TRUE(parseCommandLine({"--version"}, "", "/h").version);
  EXPECT_EQ(parseCommandLine({"--bogus"}, "", "/h").error, "unknown option --bogus");
  EXPECT_EQ(parseCommandLine({"tail"}, "", "/h").error, "unexpected argument tail");
}

// Every option of the table is in the usage, and the usage names every exit status.
TEST(MainOptions, TheUsageListsTheTable) {
  const std::string usage = platform::launcher::usageText("p");
  for (const auto& row : platform::launcher::optionTable())
    EXPECT_NE(usage.find(std::string(row.name)), std::string::npos) << row.name;
  // The space after each digit keeps the search from matching a digit inside a longer number.
  for (const char* status : {"0 ", "1 ", "2 ", "3 ", "4 "}) EXPECT_NE(usage.find(status), std::string::npos) << status;
}

TEST(MainOptions, TheLineIsTheKeptOneUnlessGiven) {
  // An empty string means that the command line made no choice, which leaves the kept line in
  // force.
  EXPECT_EQ(parseCommandLine({}, "", "/h").device.line, "");
  const auto emulated = parseCommandLine({"--line", "emulated"}, "", "/h");
  EXPECT_EQ(emulated.error, "");
  EXPECT_EQ(emulated.device.line, "emulated");
  EXPECT_FALSE(emulated.unattended);
  // A real line is work of the device's own: it may run with nothing shown.
  EXPECT_TRUE(parseCommandLine({"--line", "modemmanager"}, "", "/h").unattended);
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
    // With an error code, a failed removal does not throw out of the teardown.
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }

  // env: what goes before the program on the shell's line ("env -u DISPLAY").
  int run(const std::string& args, const std::string& env = "") {
    // Arguments that contain "<" bring their own standard input. Other runs get /dev/null, so the
    // program finds no terminal there and cannot wait for typing. Each run overwrites the out and
    // err files of the one before.
    const std::string command = env + " " + KCB_SAMPLE_PROGRAM + " " + args + " >" + (dir / "out").string() +
                                " 2>" + (dir / "err").string() +
                                (args.find('<') == std::string::npos ? " </dev/null" : "");
    const int status = std::system(command.c_str());
    // The -1 equals no status the tests expect, so a run that did not exit normally fails its
    // comparison.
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

// Each way a run ends before the program starts has its status; bad options make nothing.
TEST_F(MainProcess, RunsThatCannotStartEndWithTheirOwnStatus) {
  // "plain" is a file, so no folder can be made below it. "blocked" is a folder, but a file
  // already has the name .run inside it, where the run-time folder has to go.
  std::ofstream(dir / "plain") << "x";
  std::filesystem::create_directory(dir / "blocked");
  std::ofstream(dir / "blocked" / ".run") << "x";
  const std::string device = " --device " + (dir / "device").string();
  const struct {
    std::string args;
    int status;
    const char* message;
    std::string env = "";
  } cases[] = {
      {"--view gtk" + device, 2, "usage:"},
      {"--screen 12" + device, 2, "usage:"},
      {"--device", 2, "usage:"},
      {"--bogus" + device, 2, "unknown option --bogus\nusage:"},
      {"--view none tail" + device, 2, "unexpected argument tail\nusage:"},
      {"--script /no/such/script" + device, 2, "cannot read the script"},
      {"--view none --device " + (dir / "plain" / "device").string(), 4, "cannot make the device folder"},
      {"--view none --device " + (dir / "blocked").string(), 4, "the run-time folder"},
      {device, 4, "no terminal, no desktop and no --script", "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(run(c.args, c.env), c.status) << c.args;
    EXPECT_NE(read("err").find(c.message), std::string::npos) << c.args << ": " << read("err");
    // The rows share one device folder, so a row that makes it has to come after those with status
    // 2, or this check would fail for them.
    if (c.status == 2) EXPECT_FALSE(std::filesystem::exists(dir / "device")) << c.args;
  }
}

// No display, or one named that nobody serves (the desktop toolkit would abort on it): a clear
// line and the start's own status, never a crash.
TEST_F(MainProcess, TheDesktopWindowNeedsADesktop) {
  const std::string runtime = (dir / "runtime").string();
  std::filesystem::create_directories(runtime);
  // First no display at all, then an X display that nobody serves, then X and Wayland names
  // together. The run-time folder of the last is new and empty, so no Wayland socket can be found
  // in it.
  const std::vector<std::string> displays = {"-u DISPLAY -u WAYLAND_DISPLAY", "-u WAYLAND_DISPLAY DISPLAY=:4711",
                                             "DISPLAY=unix:4711.0 WAYLAND_DISPLAY=wayland-4711 XDG_RUNTIME_DIR=" + runtime};
  for (const std::string& display : displays) {
    const std::string command = "env -u QT_QPA_PLATFORM " + display + " " + std::string(KCB_SAMPLE_PROGRAM) +
                                " --view qt --device " + (dir / "device").string() + " 2>" + (dir / "err").string() +
                                " </dev/null";
    const int status = std::system(command.c_str());
    // Ending on a signal is told apart from an exit here, before the status is read.
    ASSERT_TRUE(WIFEXITED(status)) << display;
    EXPECT_EQ(WEXITSTATUS(status), 4) << display;
    EXPECT_EQ(read("err").rfind("sample_program: --view qt: ", 0), 0u) << display << ": " << read("err");
  }
}

TEST_F(MainProcess, HelpPrintsUsageAndVersionTheVersion) {
  EXPECT_EQ(run("--help"), 0);
  EXPECT_NE(read("out").find("--script FILE"), std::string::npos);
  // Kept in a string because the next run overwrites the file; -h must print exactly the same
  // text.
  const std::string help = read("out");
  EXPECT_EQ(run("-h"), 0);
  EXPECT_EQ(read("out"), help);
  EXPECT_EQ(run("--version"), 0);
  EXPECT_EQ(read("out"), "sample_program " KCB_VERSION "\n" KCB_LICENSE_NOTICE "\n");
}

// An answer that cannot be written is no success.
TEST_F(MainProcess, AnAnswerThatCannotBeWrittenFails) {
  for (const char* option : {"--help", "--version"}) {
    // Each write to /dev/full fails as if the disk were full. The command is built here because
    // run() sends standard output to a file.
    const std::string command = std::string(KCB_SAMPLE_PROGRAM) + " " + option + " >/dev/full 2>" + (dir / "err").string();
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status)) << option;
    EXPECT_EQ(WEXITSTATUS(status), 2) << option;
    EXPECT_EQ(read("err").rfind("sample_program: standard output: write error: ", 0), 0u) << option << ": " << read("err");
  }
}

TEST_F(MainProcess, RunsTheProgramUnderAScript) {
  {
    std::ofstream script(dir / "script");
    // The text typed into control 10 and the tap on 11 make control 14 greet Ann. The dump comes
    // last and has no line break, so it shows that an unfinished last line is carried out too.
    script << "type 10 Ann\ntap 11\ndump";  // the last line without its line break
  }
  const std::string device = "--device " + (dir / "device").string() + " --screen 480x640 ";
  const std::string script = (dir / "script").string();
  // The same script is read once as a file and once from standard input. Both runs use one device
  // folder, so the second starts on what the first left there.
  for (const std::string& args : {device + "--script " + script, device + "--script - <" + script}) {
    EXPECT_EQ(run(args), 1) << args;  // the sample's answer to the closing WM_CLOSE
    EXPECT_TRUE(std::filesystem::is_directory(dir / "device"));
    const std::string out = read("out");
    bool ok = false;
    // The dump is a single line of JSON, so the text up to the first line break is parsed.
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
  // Without --strict the errors do not stop the script, and the dump after them is still written.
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
  // The commands come from a file in place of a keyboard, and both outputs go into one file
  // because the test looks only for pieces of text. run() is not used, as it would send errors to
  // a file of their own.
  const std::string command = std::string(KCB_SAMPLE_PROGRAM) + " --view console --device " + (dir / "device").string() +
                              " <" + (dir / "input").string() + " >" + (dir / "out").string() + " 2>&1";
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  // The input ends without a command to quit, and the program still closes with the sample's usual
  // status.
  EXPECT_EQ(WEXITSTATUS(status), 1);
  const std::string out = read("out");
  EXPECT_NE(out.find("== Sample == [ok]"), std::string::npos) << out;
  EXPECT_NE(out.find("tap ID"), std::string::npos);
  // Nothing was typed into the name field before the tap, so the greeting ends after its comma and
  // space.
  EXPECT_NE(out.find("[14] static \"Hello, \""), std::string::npos) << out;
}

}  // namespace
