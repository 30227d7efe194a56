/*
 * Checks that devices on the same root see and drive each other's windows, using real second
 * processes of the IpcPeer program. Each process answers on a Unix socket named after its pid in
 * the root's .run folder, and a window handle carries the pid of its owner. A serving peer prints
 * ready once its window exists, so the tests read that line before they go on. The last test goes
 * below the window calls and speaks the socket's byte protocol itself.
 */
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "TelephonyTestDevice.h"
#include "device/winuser.h"
#include "platform/Pump.h"
#include "platform/RemoteWindows.h"
#include "platform/Script.h"
#include "platform/SystemWindows.h"
#include "script/LineInput.h"
#include "script/ScriptCommands.h"
#include "script/ScriptRunner.h"

extern char** environ;

namespace {

struct Listed {
  HWND handle;
  std::u16string title;
};

BOOL collect(HWND hwnd, LPARAM parameter) {
  WCHAR title[500] = {};
  GetWindowText(hwnd, title, 500);
  reinterpret_cast<std::vector<Listed>*>(parameter)->push_back({hwnd, title});
  return TRUE;
}

std::vector<Listed> enumerate() {
  std::vector<Listed> windows;
  EnumWindows(collect, reinterpret_cast<LPARAM>(&windows));
  return windows;
}

bool ownedByOtherProcess(HWND hwnd) { return platform::windowHandlePid(hwnd) != static_cast<std::uint32_t>(getpid()); }

// The peer in serve mode, with its standard output on a pipe.
struct ServingPeer {
  // A pid above 0 means a child still to be reaped, -1 means none; the destructor relies on this.
  pid_t pid = -1;
  int output = -1;
  ServingPeer(const std::filesystem::path& root, const std::string& title) {
    int fds[2];
    if (pipe(fds) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    // argv only points into these strings, so args has to stay alive and unchanged until
    // posix_spawn returns.
    std::vector<std::string> args = {KCB_IPC_PEER, "serve", root.string(), title};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    // The parent gives up its write end, or readLine would wait forever on a peer that died
    // instead of seeing the end of the pipe.
    close(fds[1]);
    output = fds[0];
  }
  ~ServingPeer() {
    if (pid > 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
    if (output >= 0) close(output);
  }
  // Reads byte by byte so that nothing after the newline is taken from the pipe; when the peer
  // ends early, the part read so far comes back, possibly empty.
  std::string readLine() {
    std::string line;
    char c;
    while (read(output, &c, 1) == 1 && c != '\n') line.push_back(c);
    return line;
  }
  // Gives the exit code, or -1 when a signal ended the peer. Resetting pid keeps the destructor
  // from killing a process that has since got the same number.
  int wait() {
    int status = 0;
    waitpid(pid, &status, 0);
    pid = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
};

class Ipc : public TelephonyTestDevice {
 protected:
  // start-second launches this program, so the script starts the peer and not another copy of the
  // test.
  void configureOptions(platform::DeviceOptions& options) override { options.programPath = KCB_IPC_PEER; }

  std::filesystem::path socketOf(pid_t pid) const { return root / ".run" / (std::to_string(pid) + ".socket"); }

  // A peer killed after it served: its socket stays behind. Its pid, or -1.
  pid_t killedPeer() {
    ServingPeer peer(root, "Peer gone");
    if (peer.pid <= 0 || peer.readLine() != "ready") return -1;
    // Copied first because wait sets peer.pid to -1. SIGKILL gives the peer no chance to remove
    // its socket, and reaping it makes sure the process is gone when the caller looks.
    const pid_t gone = peer.pid;
    kill(gone, SIGKILL);
    peer.wait();
    return gone;
  }
};

}  // namespace

TEST_F(Ipc, ASecondProcessFindsTheFirstsWindowAndItsCommandIsHandled) {
  struct Received {
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
  };
  std::vector<Received> received;
  auto window = [&](std::u16string title, LRESULT answer) {
    platform::SystemWindowParams params;
    params.className = "target";
    params.title = std::move(title);
    params.handler = [&received, answer](HWND, UINT msg, WPARAM wParam, LPARAM lParam) -> LRESULT {
      if (msg != WM_COMMAND && msg != WM_SETTEXT) return 0;
      received.push_back({msg, wParam, lParam});
      return answer;
    };
    return platform::createSystemWindow(std::move(params));
  };
  // The peer looks for a title that holds the full stop as well, so this first window is a decoy:
  // had it been chosen, the exit code would be 7 instead of 42.
  ASSERT_NE(window(u"Peer target", 7), nullptr);
  ASSERT_NE(window(u"Peer target. main", 42), nullptr);

  // The script's next line runs only once the second process has ended.
  std::vector<std::string> out;
  std::size_t receivedAtNextLine = 0;
  bool probed = false;
  platform::registerScriptCommand("probe", [&](std::string_view) {
    receivedAtNextLine = received.size();
    probed = true;
    return std::string();
  });
  platform::script::setScriptOutput({[&out](std::string_view line) { out.emplace_back(line); }, {}});
  std::vector<std::unique_ptr<platform::script::LineInput>> inputs;
  inputs.push_back(std::make_unique<platform::script::TextLines>("start-second\nprobe\n"));
  platform::script::ScriptRunner runner(std::move(inputs));
  runner.start();
  platform::runUntil([&] { return probed; });
  // The probe command and the output sink capture locals of this test by reference, so the runner
  // is stopped and both are taken down before those go out of scope.
  runner.stop();
  platform::script::setScriptOutput({});
  platform::unregisterScriptCommand("probe");

  EXPECT_EQ(out, std::vector<std::string>{"start-second: exit 42"});
  // One message at the time of the probe shows that the script waited for the second process and
  // that its command was handled meanwhile.
  EXPECT_EQ(receivedAtNextLine, 1u);
  ASSERT_EQ(received.size(), 1u) << "the message with a pointer does not cross";
  EXPECT_EQ(received[0].msg, WM_COMMAND);
  EXPECT_EQ(received[0].wParam, 99u);
  EXPECT_EQ(received[0].lParam, 1);
}

TEST_F(Ipc, AnotherProcessesWindowsAreListedAndDrivenInsideItsMessageBoxLoop) {
  ServingPeer peer(root, "Phone - Incoming...");
  ASSERT_GT(peer.pid, 0);
  ASSERT_EQ(peer.readLine(), "ready");

  HWND remote = nullptr;
  for (const Listed& w : enumerate()) {
    if (w.title == u"Phone - Incoming..." && ownedByOtherProcess(w.handle)) remote = w.handle;
  }
  ASSERT_NE(remote, nullptr);
  EXPECT_EQ(platform::windowHandlePid(remote), static_cast<std::uint32_t>(peer.pid));
  EXPECT_TRUE(IsWindow(remote));
  EXPECT_TRUE(IsWindowVisible(remote));
  ShowWindow(remote, SW_HIDE);
  EXPECT_FALSE(IsWindowVisible(remote));
  ShowWindow(remote, SW_SHOW);
  EXPECT_TRUE(IsWindowVisible(remote));
  EXPECT_EQ(SendMessage(remote, WM_COMMAND, 21, 0), 42);
  const char16_t text[] = u"changed";
  // WM_SETTEXT carries a pointer that means nothing in another process, so the send gives 0 and
  // the title stays.
  EXPECT_EQ(SendMessage(remote, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)), 0);
  WCHAR title[64] = {};
  GetWindowText(remote, title, 64);
  EXPECT_EQ(std::u16string(title), u"Phone - Incoming...");

  SendMessage(remote, WM_CLOSE, 0, 0);
  EXPECT_EQ(peer.wait(), 0);
  EXPECT_FALSE(IsWindow(remote));
  EXPECT_FALSE(std::filesystem::exists(socketOf(peer.pid)));
}

TEST_F(Ipc, TwoProcessesSendingToEachOtherDoNotWaitOnEachOther) {
  platform::SystemWindowParams params;
  params.className = "caller";
  params.title = u"Peer caller";
  params.handler = [](HWND, UINT msg, WPARAM wParam, LPARAM) -> LRESULT {
    return msg == WM_COMMAND && wParam == 5 ? 11 : 0;
  };
  ASSERT_NE(platform::createSystemWindow(std::move(params)), nullptr);
  ServingPeer peer(root, "Peer callee");
  ASSERT_GT(peer.pid, 0);
  ASSERT_EQ(peer.readLine(), "ready");
  HWND callee = nullptr;
  for (const Listed& w : enumerate()) {
    if (w.title == u"Peer callee") callee = w.handle;
  }
  ASSERT_NE(callee, nullptr);
  // For 77 the peer sends command 5 back here while this SendMessage is still waiting, gets 11 and
  // returns 2 * 11 = 22. If the waiting side did not serve incoming requests, each would wait for
  // the other.
  EXPECT_EQ(SendMessage(callee, WM_COMMAND, 77, 0), 22);
  SendMessage(callee, WM_CLOSE, 0, 0);
  EXPECT_EQ(peer.wait(), 0);
}

TEST_F(Ipc, TheSocketOfADeadProcessIsSkippedAndRemoved) {
  const pid_t gone = killedPeer();
  ASSERT_GT(gone, 0);
  ASSERT_TRUE(std::filesystem::exists(socketOf(gone)));

  // Listing the windows is itself what removes the dead socket; the handle built below then names
  // a process that no longer answers.
  for (const Listed& w : enumerate()) EXPECT_FALSE(ownedByOtherProcess(w.handle));
  EXPECT_FALSE(std::filesystem::exists(socketOf(gone)));
  const HWND stale = reinterpret_cast<HWND>(platform::makeWindowHandleValue(static_cast<std::uint32_t>(gone), 1));
  EXPECT_FALSE(IsWindow(stale));
  EXPECT_EQ(SendMessage(stale, WM_COMMAND, 99, 1), 0);
}

// A device that starts clears the run folder of the sockets its dead processes left, the
// passing names of their start-up too, and keeps those that answer.
TEST_F(Ipc, AStartingDeviceRemovesTheSocketsOfDeadProcesses) {
  const pid_t gone = killedPeer();
  ASSERT_GT(gone, 0);
  ASSERT_TRUE(std::filesystem::exists(socketOf(gone)));
  const std::filesystem::path passing = socketOf(gone).string() + ".new";
  std::filesystem::create_hard_link(socketOf(gone), passing);
  ServingPeer alive(root, "Peer alive");
  ASSERT_EQ(alive.readLine(), "ready");

  // The live peer must already be serving here, since the new start on the same root is what sorts
  // the sockets.
  platform::shutdownDevice();
  platform::DeviceOptions options;
  options.root = root;
  ASSERT_TRUE(platform::bootDevice(options));
  EXPECT_FALSE(std::filesystem::exists(socketOf(gone)));
  EXPECT_FALSE(std::filesystem::exists(passing));
  EXPECT_TRUE(std::filesystem::exists(socketOf(alive.pid)));
  kill(alive.pid, SIGKILL);
  alive.wait();
}

TEST_F(Ipc, TheServerAnswersOnlyPlainRequestsForItsOwnWindows) {
  platform::SystemWindowParams params;
  params.className = "target";
  params.title = u"own";
  int handled = 0;
  params.handler = [&handled](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return ++handled; };
  HWND own = platform::createSystemWindow(std::move(params));
  ASSERT_NE(own, nullptr);
  // Creating the window may already have called the handler; from here the count covers only
  // requests from the socket.
  handled = 0;

  // A raw request: operation, window, message, wParam, lParam, little-endian.
  auto request = [](std::uint32_t operation, std::uint64_t window, std::uint32_t message) {
    // Fields of 4, 8, 4, 8 and 8 bytes make 32 in all; the shifts write the low byte first on any
    // host.
    std::string bytes;
    auto put = [&bytes](std::uint64_t v, int size) {
      for (int i = 0; i < size; ++i) bytes.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    put(operation, 4);
    put(window, 8);
    put(message, 4);
    put(0, 8);
    put(0, 8);
    return bytes;
  };
  auto ask = [&](const std::string& bytes) -> std::string {
    const int fd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string path = socketOf(getpid()).string();
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    EXPECT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    EXPECT_EQ(send(fd, bytes.data(), bytes.size(), 0), static_cast<ssize_t>(bytes.size()));
    char reply[256];
    ssize_t n = -1;
    // The server is this same process, so recv must not block: runUntil keeps it serving until a
    // reply arrives or the connection closes. A close gives n = 0 and so an empty string.
    platform::runUntil([&] {
      n = recv(fd, reply, sizeof reply, MSG_DONTWAIT);
      return n >= 0;
    });
    close(fd);
    return std::string(reply, static_cast<std::size_t>(n));
  };
  const std::uint64_t ownValue = reinterpret_cast<std::uintptr_t>(own);
  const std::uint64_t foreign = platform::makeWindowHandleValue(static_cast<std::uint32_t>(getpid()) + 1, 1);
  // The length is given because a plain C string would end at the first zero byte.
  const std::string refused("\2\0\0\0", 4);
  const std::string noWindow("\1\0\0\0", 4);
  EXPECT_EQ(ask(request(2, ownValue, WM_SETTEXT)), refused);
  EXPECT_EQ(ask(request(3, ownValue, WM_USER + 5)), refused);
  EXPECT_EQ(ask(request(2, foreign, WM_COMMAND)), noWindow);
  // Status 0 in 4 bytes, then the handler's result in 8: its first counted call returns 1.
  EXPECT_EQ(ask(request(2, ownValue, WM_COMMAND)), std::string("\0\0\0\0\1\0\0\0\0\0\0\0", 12));
  EXPECT_EQ(ask(request(2, ownValue, WM_COMMAND).substr(0, 10)), "") << "a malformed request gets no answer";
  EXPECT_EQ(ask(request(99, ownValue, WM_COMMAND)), "");
  EXPECT_EQ(handled, 1);
}
