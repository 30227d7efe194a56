// The program on the console at a terminal of 80 columns and 24 rows, as a first user meets it.

#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <string>

#include "ProgramProcess.h"

namespace programtest {
namespace {

// Runs the program on a pseudo-terminal and collects its output, so tests can type keys and look
// at the latest drawing.
class ConsoleScreen : public ProgramProcess {
 protected:
  void start() {
    winsize size{24, 80, 0, 0};
    // The child gets the terminal as its input and output; the parent keeps the other end in
    // terminal_.
    child_ = ::forkpty(&terminal_, nullptr, nullptr, &size);
    ASSERT_GE(child_, 0);
    if (child_ == 0) {
      ::setenv("TERM", "xterm", 1);
      ::setenv("INPUTRC", "/dev/null", 1);
      ::unsetenv("DISPLAY");
      ::unsetenv("WAYLAND_DISPLAY");
      ::unsetenv("QT_QPA_PLATFORM");
      ::execl(KCB_PROGRAM, "kestrelcallerbox", "--device", device.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
  }
  // Ends and reaps the program before the base class's own TearDown runs, and copes with a start
  // that failed, when both members are still -1.
  void TearDown() override {
    if (terminal_ >= 0) ::close(terminal_);
    if (child_ > 0) {
      ::kill(child_, SIGKILL);
      ::waitpid(child_, nullptr, 0);
    }
    ProgramProcess::TearDown();
  }
  // Reads until text has appeared since the last wait, and then until the program is quiet.
  bool waitFor(const std::string& text) {
    while (shown_.find(text, mark_) == std::string::npos) {
      // The 30 seconds apply to each wait for output, not to the whole search.
      if (!readSome(30000)) return false;
    }
    // Moves past the match, so the next wait needs text printed later and is not met by an old
    // copy.
    mark_ = shown_.find(text, mark_) + text.size();
    // A drawing may arrive in several pieces; 200 ms without output counts as finished.
    while (readSome(200)) {
    }
    return true;
  }
  bool readSome(int ms) {
    pollfd p{terminal_, POLLIN, 0};
    if (::poll(&p, 1, ms) <= 0) return false;
    char buffer[4096];
    const ssize_t n = ::read(terminal_, buffer, sizeof buffer);
    // An end or an error counts as no output, so waitFor gives up when the program has gone.
    if (n <= 0) return false;
    shown_.append(buffer, static_cast<std::size_t>(n));
    return true;
  }
  void type(const std::string& keys) { ASSERT_EQ(::write(terminal_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size())); }
  // The last drawing, from the top of the screen on.
  std::string screen() const {
    // This sequence moves the cursor to the top left, where a drawing begins. Before the first
    // one, all output counts as the screen.
    const auto at = shown_.rfind("\033[H");
    return at == std::string::npos ? shown_ : shown_.substr(at);
  }

  int terminal_ = -1;
  pid_t child_ = -1;
  std::string shown_;
  std::size_t mark_ = 0;
};

TEST_F(ConsoleScreen, TheFirstStartSaysHowToBeginUntilTheFirstCommand) {
  start();
  ASSERT_TRUE(waitFor("> ")) << shown_;
  for (const char* said : {"a new device: the sample directory is laid in", "tray 5000 shows the window; help lists commands"})
    EXPECT_NE(screen().find(said), std::string::npos) << said << "\n" << screen();
  type("tray 5000\r");
  ASSERT_TRUE(waitFor("== KestrelCallerBox 2.0. ==")) << shown_;
  // Looks at the last drawing only, since the hint is still in the collected output.
  EXPECT_EQ(screen().find("help lists commands"), std::string::npos) << screen();
}

// The private editor's 63 provinces scroll around the selection; the title stays on screen.
TEST_F(ConsoleScreen, ALongListFitsTheScreenAroundItsSelection) {
  start();
  ASSERT_TRUE(waitFor("> ")) << shown_;
  type("tray 5000\r");
  ASSERT_TRUE(waitFor("== KestrelCallerBox 2.0. ==")) << shown_;
  type("menu 32782\r");
  // The editor's title lacks the point after 2.0, so the main window's title cannot satisfy this
  // wait.
  ASSERT_TRUE(waitFor("== KestrelCallerBox 2.0 ==")) << shown_;
  type("select 1056 40\r");
  ASSERT_TRUE(waitFor("more below")) << shown_;
  const std::string s = screen();
  EXPECT_EQ(s.rfind("\033[H== KestrelCallerBox 2.0 ==", 0), 0u) << s;
  // On 24 rows a 24th line break would scroll the title off the top.
  EXPECT_LE(std::count(s.begin(), s.end(), '\n'), 23) << s;
  // Entry 40 is marked as selected, and text on both sides of it is cut off, so the list shows a
  // part from its middle.
  EXPECT_NE(s.find("> 40 "), std::string::npos) << s;
  EXPECT_NE(s.find("more above"), std::string::npos) << s;
}

}  // namespace
}  // namespace programtest
