/*
 * Runs a private dbus-daemon, a modem service script and the program as child processes, and reads
 * the program's state back as JSON. SetUp makes a temporary folder, starts the bus in it and keeps
 * the address that the bus prints. startModem and startProgram hand that address to their children
 * as DBUS_SYSTEM_BUS_ADDRESS, so neither works before it is known. TearDown ends the program
 * first, then the service and the bus, and removes the folder last, because the program's error
 * file is read from there.
 */
#include "ModemLineFixture.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace linetest {
namespace {

constexpr const char* daemon = "/usr/bin/dbus-daemon";
constexpr const char* python = "/usr/bin/python3";

// Anyone on this bus may own and call anything: it is the test's own, on a socket in its folder.
constexpr const char* busConfig = R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>custom</type>
  <listen>unix:path=@SOCKET@</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <allow own="*"/>
    <allow send_destination="*"/>
    <allow receive_sender="*"/>
  </policy>
</busconfig>
)";

}  // namespace

void ModemLineFixture::SetUp() {
  if (::access(daemon, X_OK) != 0) GTEST_SKIP() << "dbus-daemon is not installed (Debian package dbus-daemon)";
  if (std::system("/usr/bin/python3 -c 'import dbus, dbus.mainloop.glib, gi' 2>/dev/null") != 0)
    GTEST_SKIP() << "python3-dbus or python3-gi is not installed for /usr/bin/python3";
  // mkdtemp writes the folder's real name over the six X in place, so it needs a string of its
  // own. dir is set only once that worked.
  std::string pattern = (std::filesystem::temp_directory_path() / "kcb-line-XXXXXX").string();
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  dir = pattern;
  std::string config = busConfig;
  // The 8 is the length of "@SOCKET@" and has to change with the marker.
  config.replace(config.find("@SOCKET@"), 8, (dir / "bus").string());
  std::ofstream(dir / "bus.conf") << config;
  bus = std::make_unique<ChildProcess>(
      std::vector<std::string>{daemon, "--config-file=" + (dir / "bus.conf").string(), "--nofork", "--nopidfile",
                               "--nosyslog", "--print-address=1"},
      std::vector<std::string>{}, dir / "bus.err");
  // --print-address=1 makes the daemon write its address to standard output, which is the line
  // read here.
  std::optional<std::string> printed = bus->readLine();
  ASSERT_TRUE(printed) << "the private bus did not start";
  address = *printed;
}

void ModemLineFixture::TearDown() {
  // googletest calls TearDown even after SetUp skipped or failed, so any of the members may still
  // be empty here.
  if (program) {
    program->closeInput();
    EXPECT_NE(program->wait(), -1) << "the program did not end";
    // Under the sanitizers, what they found.
    const std::string said = programErrors();
    EXPECT_EQ(said.find("Sanitizer"), std::string::npos) << said;
    EXPECT_EQ(said.find("runtime error"), std::string::npos) << said;
  }
  program.reset();
  modem.reset();
  if (bus) bus->terminate();
  bus.reset();
  // With an error code, remove_all reports a failure there instead of throwing out of TearDown.
  std::error_code ec;
  if (!dir.empty()) std::filesystem::remove_all(dir, ec);
}

void ModemLineFixture::startModem(bool withModem) {
  std::vector<std::string> argv{python, KCB_MODEM_SERVICE};
  if (!withModem) argv.push_back("--no-modem");
  modem = std::make_unique<ChildProcess>(argv, std::vector<std::string>{"DBUS_SYSTEM_BUS_ADDRESS=" + address},
                                         dir / "modem.err");
  ASSERT_TRUE(modem->waitFor("ready")) << "the modem service did not start";
}

// Needs a running service. Closing its input is the request to end, and it must then exit with 0.
void ModemLineFixture::stopModem() {
  modem->closeInput();
  EXPECT_EQ(modem->wait(), 0);
  modem.reset();
}

void ModemLineFixture::startProgram(const std::string& line, const std::string& view,
                                    const std::vector<std::string>& options) {
  std::vector<std::string> argv{KCB_PROGRAM, "--device", (dir / "device").string(), "--view", view, "--line", line,
                                "--script", "-"};
  argv.insert(argv.end(), options.begin(), options.end());
  program = std::make_unique<ChildProcess>(argv, std::vector<std::string>{"DBUS_SYSTEM_BUS_ADDRESS=" + address},
                                           dir / "program.err");
}

Json ModemLineFixture::dump() {
  program->send("dump");
  std::optional<std::string> line = program->waitFor("{");
  if (!line) {
    // The failure is not fatal: the test goes on with an empty Json.
    ADD_FAILURE() << "no dump; the program said: " << programErrors();
    return {};
  }
  bool ok = false;
  Json parsed = devicetest::parseJson(*line, &ok);
  EXPECT_TRUE(ok) << *line;
  return parsed;
}

std::string ModemLineFixture::programErrors() const {
  std::ifstream in(dir / "program.err");
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

const Json& mainWindowOf(const Json& dump) { return dump["windows"].find("template", 129); }

const Json& popupOf(const Json& dump) { return dump["windows"].find("template", 130); }

std::string controlText(const Json& window, long long id) { return window["controls"].find("id", id)["text"].string; }

}  // namespace linetest
