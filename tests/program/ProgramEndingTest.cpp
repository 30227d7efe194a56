// However the program ends, what the options dialog's OK confirmed is in the registry; the
// device's signals end it by its close request; the start-up shortcut names the binary's own
// module path.

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "ProgramProcess.h"
#include "platform/Utf.h"

extern char** environ;

namespace programtest {
namespace {

constexpr const char* chooseSkySkin = "tray 5000\nmenu 32775\nselect 1019 4\ntap 1\n";

std::string readAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class ProgramEnding : public ProgramProcess {
 protected:
  long long storedSkin() {
    const ProgramRun after = run("dump\n");
    EXPECT_EQ(after.dumps.size(), 1u) << after.err;
    return after.dumps.empty() ? -1 : registryValue(after.dumps[0], "SkinID")["number"].integer();
  }

  // Runs the script in the background; once it has printed its first dump the signal is sent.
  // The exit status, or -1 when the program did not end of itself.
  int runUntilSignal(const std::string& script, int signalNumber) {
    std::ofstream(dir / "script", std::ios::binary) << script;
    const std::string out = (dir / "out").string();
    std::filesystem::remove(out);
    const std::string command = std::string("exec '") + KCB_PROGRAM + "' --view none --device '" + device.string() +
                                "' --script '" + (dir / "script").string() + "' >'" + out + "' 2>/dev/null </dev/null";
    char* argv[] = {const_cast<char*>("sh"), const_cast<char*>("-c"), const_cast<char*>(command.c_str()), nullptr};
    pid_t pid = -1;
    if (posix_spawn(&pid, "/bin/sh", nullptr, nullptr, argv, environ) != 0) return -2;
    for (int i = 0; i < 500 && readAll(out).find('{') == std::string::npos; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ::kill(pid, signalNumber);
    int status = 0;
    for (int i = 0; i < 500 && ::waitpid(pid, &status, WNOHANG) == 0; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (::waitpid(pid, &status, WNOHANG) == 0) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
};

TEST_F(ProgramEnding, OptionsConfirmedWithOkSurviveEveryEnd) {
  for (const char* ending : {"tap 2\n", "close\n", ""}) {
    std::filesystem::remove_all(device);
    const ProgramRun changed = run(std::string(chooseSkySkin) + ending);
    EXPECT_EQ(changed.exitCode, 1) << ending << changed.err;
    EXPECT_EQ(storedSkin(), 4) << ending;
  }
}

TEST_F(ProgramEnding, TermIntAndHangUpAreTheCloseRequest) {
  for (int signalNumber : {SIGTERM, SIGINT, SIGHUP}) {
    std::filesystem::remove_all(device);
    // The program would wait a minute; the signal ends it by its close sequence, with 1.
    EXPECT_EQ(runUntilSignal(std::string(chooseSkySkin) + "dump\nsleep 60000\n", signalNumber), 1) << signalNumber;
    EXPECT_EQ(storedSkin(), 4) << signalNumber;
  }
}

TEST_F(ProgramEnding, TheStartUpShortcutNamesTheProgramsOwnModule) {
  const ProgramRun on = run("tray 5000\nmenu 32775\ntap 1003\ntap 1\ntap 2\n");
  EXPECT_EQ(on.exitCode, 1) << on.err;
  const std::filesystem::path link = device / "Windows" / "StartUp" / "kestrelcallerbox.lnk";
  const std::string target = "\"\\Program Files\\kestrelcallerbox\\kestrelcallerbox.exe\"";
  EXPECT_EQ(readAll(link), std::to_string(target.size()) + "#" + target);
  const ProgramRun off = run("tray 5000\nmenu 32775\ntap 1003\ntap 1\ntap 2\n");
  EXPECT_EQ(off.exitCode, 1) << off.err;
  EXPECT_FALSE(std::filesystem::exists(link));
}

}  // namespace
}  // namespace programtest
