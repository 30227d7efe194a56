// The console view as a person at a terminal meets it: the sample program on a pseudo-terminal,
// typed at key by key, its screen read back.

#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

class ConsoleTerminal : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "kcb-tty-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  // The sample program on the terminal with these options after its --device.
  void start(std::vector<std::string> options) {
    const std::string device = (dir_ / "device").string();
    winsize size{40, 100, 0, 0};
    child_ = ::forkpty(&terminal_, nullptr, nullptr, &size);
    ASSERT_GE(child_, 0);
    if (child_ == 0) {
      ::setenv("TERM", "xterm-256color", 1);
      ::unsetenv("COLORTERM");
      ::unsetenv("DISPLAY");
      ::unsetenv("WAYLAND_DISPLAY");
      ::unsetenv("QT_QPA_PLATFORM");
      ::setenv("INPUTRC", "/dev/null", 1);
      std::vector<std::string> args = {"sample_program", "--device", device};
      args.insert(args.end(), options.begin(), options.end());
      std::vector<char*> argv;
      for (std::string& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      ::execv(KCB_SAMPLE_PROGRAM, argv.data());
      ::_exit(127);
    }
  }
  void TearDown() override {
    if (terminal_ >= 0) ::close(terminal_);
    if (child_ > 0 && !exited_) {
      ::kill(child_, SIGKILL);
      ::waitpid(child_, nullptr, 0);
    }
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  // Reads the screen until text has appeared since the last wait. A program that never shows
  // it fails here instead of hanging the suite.
  bool waitFor(const std::string& text) {
    while (shown_.find(text, mark_) == std::string::npos) {
      pollfd p{terminal_, POLLIN, 0};
      if (::poll(&p, 1, 30000) <= 0) return false;
      char buffer[4096];
      const ssize_t n = ::read(terminal_, buffer, sizeof buffer);
      if (n <= 0) return false;
      shown_.append(buffer, static_cast<std::size_t>(n));
    }
    mark_ = shown_.find(text, mark_) + text.size();
    return true;
  }
  void type(const std::string& keys) { ASSERT_EQ(::write(terminal_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size())); }
  int exitStatus() {
    int raw = 0;
    ::waitpid(child_, &raw, 0);
    exited_ = true;
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  }

  std::filesystem::path dir_;
  int terminal_ = -1;
  pid_t child_ = -1;
  bool exited_ = false;
  std::string shown_;
  std::size_t mark_ = 0;
};

TEST_F(ConsoleTerminal, EditsRecallsAndCompletesTypedCommandsAndDrawsInPlace) {
  start({"--view", "console"});
  ASSERT_TRUE(waitFor("tray: 7")) << shown_;
  ASSERT_TRUE(waitFor("> ")) << shown_;
  // "ty" and Tab complete the command name.
  type("ty\t10 Bob\r");
  ASSERT_TRUE(waitFor("[10] edit \"Bob\"")) << shown_;
  ASSERT_TRUE(waitFor("> ")) << shown_;
  // Up brings the last line back; it is edited before it runs again.
  type("\033[A\x7f\x7f\x7f" "Eve\r");
  ASSERT_TRUE(waitFor("[10] edit \"Eve\"")) << shown_;
  ASSERT_TRUE(waitFor("> ")) << shown_;
  // Control ids of the window in front complete the argument.
  type("tap 1\t\t");
  ASSERT_TRUE(waitFor("10  11  12  13  14  15")) << shown_;
  type("1\r");
  ASSERT_TRUE(waitFor("[14] static \"Hello, Eve\"")) << shown_;
  ASSERT_TRUE(waitFor("> ")) << shown_;
  // A blank line and a comment draw nothing; the prompt comes again on the next line.
  const std::size_t before = shown_.size();
  type("\r# nothing\r");
  ASSERT_TRUE(waitFor("# nothing")) << shown_;
  ASSERT_TRUE(waitFor("> ")) << shown_;
  EXPECT_EQ(shown_.find("\033[H", before), std::string::npos) << shown_.substr(before);
  // A line that fails is named by its number among the lines typed, blank ones too.
  type("tap 99\r");
  ASSERT_TRUE(waitFor("script: line 6 (\"tap 99\")")) << shown_;
  ASSERT_TRUE(waitFor("> ")) << shown_;
  // The end of input closes the program.
  type("\x04");
  EXPECT_EQ(exitStatus(), 1);  // the sample's answer to the closing WM_CLOSE

  // The screen was cleared once and drawn from its top after every command.
  std::size_t clears = 0, homes = 0;
  for (auto at = shown_.find("\033[2J"); at != std::string::npos; at = shown_.find("\033[2J", at + 1)) ++clears;
  for (auto at = shown_.find("\033[H"); at != std::string::npos; at = shown_.find("\033[H", at + 1)) ++homes;
  EXPECT_EQ(clears, 1u);
  EXPECT_GE(homes, 4u);
}

// With no --view and no desktop, a person at a terminal gets the console.
TEST_F(ConsoleTerminal, ATerminalWithoutADesktopGetsTheConsole) {
  start({});
  ASSERT_TRUE(waitFor("tray: 7")) << shown_;
  ASSERT_TRUE(waitFor("> ")) << shown_;
  type("\x04");
  EXPECT_EQ(exitStatus(), 1);
}

}  // namespace
