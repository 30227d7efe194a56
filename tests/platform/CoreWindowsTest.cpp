// Windows: z-order, enumeration with other processes' windows, showing, foreground, the pump.

#include "CoreFixture.h"
#include "platform/Model.h"
#include "platform/Pump.h"
#include "platform/RemoteWindows.h"
#include "platform/SystemWindows.h"

namespace {

using namespace coretest;

// Follows windows through creation, showing, hiding and destruction, and runs the message pump
// with sources of its own. OtherProcess stands for a second program: calls on its handle are
// passed to it, and its windows are listed after the local ones. CountingSource shows when the
// pump calls a source. Both are installed globally, so each must be removed before it goes out of
// scope. CountingSource does this in its destructor, while the provider is put back by hand.
class CoreWindows : public CoreTest {};

// Another process with one window, whose messages are recorded.
class OtherProcess : public platform::RemoteWindowProvider {
 public:
  HWND window = reinterpret_cast<HWND>(platform::makeWindowHandleValue(1, 5));
  // Sent and posted messages share one list, so a test can check their order across both ways.
  std::vector<UINT> sent;
  std::vector<platform::RemoteWindowInfo> topLevelWindows() override { return {{window, u"Phone - Incoming...", true}}; }
  std::optional<LRESULT> sendMessage(HWND, UINT msg, WPARAM, LPARAM) override {
    sent.push_back(msg);
    return 9;
  }
  bool postMessage(HWND, UINT msg, WPARAM, LPARAM) override {
    sent.push_back(msg);
    return true;
  }
  // Knows only its own window; for other handles the answer is no text at all rather than an empty
  // one.
  std::optional<std::u16string> windowText(HWND h) override {
    if (h != window) return std::nullopt;
    return u"Phone - Incoming...";
  }
  bool isWindow(HWND h) override { return h == window; }
  bool isWindowVisible(HWND h) override { return h == window; }
  bool showWindow(HWND, int) override { return true; }
  bool setForegroundWindow(HWND) override { return true; }
};

// The caller passes its vector's address as the LPARAM. Returning TRUE asks for the next window,
// as FALSE would end the enumeration.
BOOL CALLBACK collect(HWND h, LPARAM out) {
  reinterpret_cast<std::vector<HWND>*>(out)->push_back(h);
  return TRUE;
}

TEST_F(CoreWindows, EnumerationRunsFrontToBackThenOtherProcesses) {
  OtherProcess other;
  // Kept so that it can be put back; the provider set here is a local object and must not stay
  // installed after the test.
  platform::RemoteWindowProvider* installed = platform::remoteWindowProvider();
  platform::setRemoteWindowProvider(&other);
  HWND back = platform::createSystemWindow({"plain", u"Sau", nullptr, true, {}, nullptr});
  HWND front = platform::createSystemWindow({"plain", u"Trước", nullptr, false, {}, nullptr});
  std::vector<HWND> seen;
  EnumWindows(collect, reinterpret_cast<LPARAM>(&seen));
  EXPECT_EQ(seen, (std::vector<HWND>{front, back, other.window}));

  // The 9 is what OtherProcess returns, so the answer travels back to the sender.
  EXPECT_EQ(SendMessage(other.window, WM_COMMAND, 99, 0), 9);
  EXPECT_TRUE(PostMessage(other.window, WM_CLOSE, 0, 0));
  EXPECT_EQ(other.sent, (std::vector<UINT>{WM_COMMAND, WM_CLOSE}));
  WCHAR title[6];
  // Six units hold Phone and the terminator; the rest of the title is cut.
  EXPECT_EQ(GetWindowText(other.window, title, 6), 5);
  EXPECT_EQ(std::u16string(title), u"Phone");
  EXPECT_TRUE(IsWindowVisible(other.window));
  EXPECT_EQ(FindWindow(nullptr, u"Sau"), back);
  EXPECT_EQ(FindWindow(nullptr, u"Phone - Incoming..."), other.window);
  // The class name is matched without regard to case. Both local windows fit, and the one in front
  // is found first.
  EXPECT_EQ(FindWindow(u"PLAIN", nullptr), front);
  platform::setRemoteWindowProvider(installed);

  // Showing brings a window to the front; hiding the foreground passes it on.
  ShowWindow(front, SW_HIDE);
  ShowWindow(back, SW_SHOW);
  EXPECT_EQ(GetForegroundWindow(), back);
  EXPECT_EQ(platform::model::windows().front().handle, back);
  ShowWindow(front, SW_SHOW);
  EXPECT_EQ(GetForegroundWindow(), front);
  // The result tells whether the window was visible before the call, not whether hiding it worked.
  EXPECT_EQ(ShowWindow(front, SW_HIDE), TRUE);
  EXPECT_EQ(GetForegroundWindow(), back);
  EXPECT_TRUE(DestroyWindow(back));
  EXPECT_FALSE(DestroyWindow(back));
  // The window called front still exists but is hidden, so it does not take over the foreground.
  EXPECT_EQ(GetForegroundWindow(), nullptr);
  EXPECT_FALSE(IsWindow(back));
}

TEST_F(CoreWindows, ChangesAreAnnouncedAsTheyHappen) {
  std::vector<platform::ChangeKind> kinds;
  const int token = platform::addChangeListener([&](const platform::Change& c) { kinds.push_back(c.kind); });
  HWND h = platform::createSystemWindow({"plain", u"", nullptr, false, {}, nullptr});
  SetWindowText(h, u"mới");
  DestroyWindow(h);
  platform::removeChangeListener(token);
  // Created after the listener was removed, so it must not add a fourth entry.
  platform::createSystemWindow({"plain", u"", nullptr, false, {}, nullptr});
  using K = platform::ChangeKind;
  EXPECT_EQ(kinds, (std::vector<K>{K::windowCreated, K::windowChanged, K::windowDestroyed}));
}

// Counts its rounds; says it did something while it has work.
class CountingSource : public platform::EventSource {
 public:
  // Registers itself at once, so the pump may call it from its next round on.
  CountingSource(platform::SourcePriority p, int work) : priority_(p), work_(work) { platform::addEventSource(this); }
  ~CountingSource() override { platform::removeEventSource(this); }
  platform::SourcePriority priority() const override { return priority_; }
  // Zero means that the source never asks the pump to wait.
  int timeoutMs() const override { return 0; }
  bool dispatchReady() override {
    ++rounds;
    // Compares before counting down: with 2 it returns true twice and false from then on. Rounds
    // are counted either way.
    return work_-- > 0;
  }
  int rounds = 0;

 private:
  platform::SourcePriority priority_;
  int work_;
};

TEST_F(CoreWindows, IdleSourcesRunOnlyWhenNothingElseWasReady) {
  int posted = 0;
  Handler proc = [&](HWND, UINT msg, WPARAM, LPARAM) -> INT_PTR {
    posted += msg == WM_APP;
    return FALSE;
  };
  HINSTANCE module = moduleWith({{100, smallDialog().build()}});
  HWND h = CreateDialogParam(module, MAKEINTRESOURCE(100), nullptr, handlerProc, param(proc));
  CountingSource normal(platform::SourcePriority::normal, 2);
  CountingSource idle(platform::SourcePriority::idle, 1);
  PostMessage(h, WM_APP, 0, 0);
  // Work left is now 1 for the normal source and still 1 for the idle one, which has not been
  // called.
  EXPECT_TRUE(platform::pumpOnce(false));  // the message and the normal source
  EXPECT_TRUE(platform::pumpOnce(false));  // the normal source again
  EXPECT_EQ(idle.rounds, 0);
  EXPECT_TRUE(platform::pumpOnce(false));  // normal has nothing left: the idle source runs
  EXPECT_EQ(idle.rounds, 1);
  // The third call found no work, and only that let the idle source have its turn.
  EXPECT_EQ(normal.rounds, 3);
  EXPECT_EQ(posted, 1);
  // The idle source ran out of work after one round but is still called whenever the others are
  // quiet, so its count reaches 3.
  EXPECT_TRUE(platform::runUntil([&] { return idle.rounds >= 3; }));
}

}  // namespace
