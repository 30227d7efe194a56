// The program's binary in its desktop window (offscreen) as the desktop sees it: the ring's
// notification, seen by a stand-in notification service on a private session bus of the
// test's own, answered or declined from there; and the autostart entry beside the device's
// start-up shortcut.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "VirtualDisplay.h"
#include "views/qt/Autostart.h"

// Runs the built program as a child process beside a private dbus-daemon and a mock service, then
// judges it by its exit status, its output and the mock's log. The fixture makes a temporary
// folder that holds the bus socket, scripts, logs, configuration and devices, so a run depends on
// what earlier runs of the same test left there. A test starts the mock first, then the program
// with a script, polls the log until the expected call shows up, and acts over the bus while the
// script sleeps. Those sleeps are the window for the test's own action, so shortening them makes
// the tests race.
extern char** environ;

namespace {

// A file that can't be opened gives an empty string, so logs may be polled before their writer has
// created them.
std::string readAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A child process with its own environment (NAME=VALUE set, -NAME taken away); ended (TERM,
// then waited for) with the object unless it ended before.
class Child {
 public:
  // argv[0] must be a path, since posix_spawn does not search PATH. argv is taken by value because
  // the argument array needs writable strings that live through the spawn.
  Child(std::vector<std::string> argv, const std::vector<std::string>& environment, const std::string& output) {
    std::vector<std::string> env;
    // Gives the bare name for all three forms: "-DISPLAY" and "DISPLAY=:1" both become "DISPLAY".
    // Without an equals sign the length runs past the end and substr cuts it there.
    const auto nameOf = [](const std::string& e) { return e.substr(e[0] == '-' ? 1 : 0, e.find('=') - (e[0] == '-' ? 1 : 0)); };
    for (const auto& e : environment) {
      if (e[0] != '-') env.push_back(e);
    }
    // Inherited variables come after the test's own, and only those whose name the test did not
    // mention. A "-NAME" entry therefore removes a variable simply by matching it here, having
    // been left out of env above.
    for (char** e = environ; *e; ++e) {
      bool replaced = false;
      for (const auto& mine : environment) replaced = replaced || nameOf(mine) == nameOf(*e);
      if (!replaced) env.emplace_back(*e);
    }
    // These hold pointers into argv and env, so neither may grow or change from here until the
    // spawn. Both arrays must end in a null pointer.
    std::vector<char*> args, envp;
    for (auto& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // The output file is truncated at each start, so it holds the latest run only.
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Must follow the opening of descriptor 1: file actions run in the order added, and this one
    // sends stderr to the same file.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    // posix_spawn returns an error number rather than setting errno. A failed start leaves pid_ at
    // -1, which running() reports and which keeps the destructor from signalling anything.
    if (posix_spawn(&pid_, args[0], &actions, nullptr, args.data(), envp.data()) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
  }
  ~Child() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
  }
  // True from a successful spawn until wait() has collected the exit. It does not ask the system,
  // so a child that quit early still counts as running; callers poll for a sign of life as well.
  bool running() const { return pid_ > 0; }
  // The exit status once it ended by itself within the time, else -1.
  int wait(std::chrono::milliseconds limit) {
    // Polls without blocking, so a hung child costs the limit and no more. On a timeout pid_ is
    // kept, and the destructor then terminates the child.
    for (auto until = std::chrono::steady_clock::now() + limit; std::chrono::steady_clock::now() < until;) {
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        // The process is reaped and its number may be reused, so the destructor must not signal
        // it. Death by a signal gives -1, the same as a timeout.
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return -1;
  }

 private:
  pid_t pid_ = -1;
};

// Tries up to 300 times with 20 ms between, about 6 seconds plus the time the test itself takes.
// The test is run repeatedly, so it must bear repetition.
bool eventually(const std::function<bool()>& test) {
  for (int i = 0; i < 300; ++i) {
    if (test()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

class QtViewDesktopProcess : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp overwrites the six X's in place, so the string holds the real folder name only after
    // the call.
    std::string pattern = (std::filesystem::temp_directory_path() / "kcb-notify-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir = pattern;
    address = "unix:path=" + (dir / "bus").string();
    // The temporary stream closes at the end of the statement, so the configuration is complete on
    // disk before the daemon reads it.
    std::ofstream(dir / "bus.conf")
        << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
           " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
           "<busconfig><type>session</type><listen>"
        << address
        << "</listen><auth>EXTERNAL</auth>\n"
           "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
           "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n";
    bus = std::make_unique<Child>(std::vector<std::string>{"/usr/bin/dbus-daemon", "--config-file=" + (dir / "bus.conf").string(),
                                                           "--nofork", "--nopidfile"},
                                  std::vector<std::string>{}, (dir / "bus.out").string());
    ASSERT_TRUE(bus->running()) << "dbus-daemon (Debian dbus-daemon) is needed";
    // A spawned daemon is not yet a listening one; clients can connect only once its socket
    // exists.
    ASSERT_TRUE(eventually([&] { return std::filesystem::exists(dir / "bus"); })) << readAll(dir / "bus.out");
  }
  void TearDown() override {
    // The mock is a client of the bus and goes first. Programs are locals of the test bodies, so
    // they have already ended by now. The error code form of remove_all keeps a failed cleanup
    // from throwing.
    service.reset();
    bus.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }

  // The stand-in notification service; its calls are logged to dir/calls.
  void startService() {
    // dbusmock's ready-made template supplies the notification methods. The tray watcher has none
    // here and is built up by calls instead.
    startMock({"--template", "notification_daemon"});
    // It logs nothing until called; once it answers a call it is there.
    ASSERT_TRUE(eventually([&] { return python("import dbus; dbus.SessionBus().get_object('org.freedesktop.Notifications', "
                                               "'/org/freedesktop/Notifications').GetCapabilities()") == 0; }))
        << "python3-dbusmock (Debian) is needed: " << readAll(dir / "service.out");
  }

  // A stand-in of the desktop's tray (the StatusNotifierWatcher a panel runs, with a host).
  void startTrayWatcher() {
    startMock({"org.kde.StatusNotifierWatcher", "/StatusNotifierWatcher", "org.kde.StatusNotifierWatcher"});
    const std::string watcher = "import dbus; m = dbus.Interface(dbus.SessionBus().get_object('org.kde.StatusNotifierWatcher', "
                                "'/StatusNotifierWatcher'), 'org.freedesktop.DBus.Mock'); w = 'org.kde.StatusNotifierWatcher'; ";
    // Doubles as the readiness check: it fails until the mock owns its name on the bus, and the
    // first success has also added the method. The remaining members are then added in one go,
    // with no retry.
    ASSERT_TRUE(eventually([&] { return python(watcher + "m.AddMethod(w, 'RegisterStatusNotifierItem', 's', '', '')") == 0; }))
        << readAll(dir / "service.out");
    EXPECT_EQ(python(watcher + "m.AddMethod(w, 'RegisterStatusNotifierHost', 's', '', ''); "
                               "m.AddProperty(w, 'IsStatusNotifierHostRegistered', True); "
                               "m.AddProperty(w, 'ProtocolVersion', dbus.Int32(0)); "
                               "m.AddProperty(w, 'RegisteredStatusNotifierItems', dbus.Array([], signature='s'))"),
              0);
  }

  // Each mock writes to the same calls log and is held in the one service member, so a test runs
  // one mock at a time.
  void startMock(std::vector<std::string> what) {
    std::vector<std::string> argv{"/usr/bin/python3", "-m", "dbusmock"};
    argv.insert(argv.end(), what.begin(), what.end());
    argv.insert(argv.end(), {"-l", (dir / "calls").string()});
    service = std::make_unique<Child>(argv,
        std::vector<std::string>{"DBUS_SESSION_BUS_ADDRESS=" + address}, (dir / "service.out").string());
    ASSERT_TRUE(service->running()) << "python3-dbusmock (Debian) is needed";
  }

  // Returns the exit status of the snippet: 0 if it ran through, 1 on an uncaught Python
  // exception, such as a failed bus call. The code sits inside double quotes for the shell, so it
  // must use single quotes for its strings and hold no double quote, dollar sign or backtick.
  int python(const std::string& code) {
    const std::string command = "env DBUS_SESSION_BUS_ADDRESS='" + address + "' /usr/bin/python3 -c \"" + code +
                                "\" >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  // The service's client gets the action as a person's click on it would send it.
  void invokeAction(unsigned id, const std::string& key) {
    EXPECT_EQ(python("import dbus; dbus.SessionBus().get_object('org.freedesktop.Notifications', "
                     "'/org/freedesktop/Notifications').EmitSignal('org.freedesktop.Notifications', 'ActionInvoked', "
                     "'us', [dbus.UInt32(" + std::to_string(id) + "), '" + key + "'], "
                     "dbus_interface='org.freedesktop.DBus.Mock')"),
              0);
  }

  // The program on the device of the test's folder, or with none named on this machine's own
  // device (under the test's XDG_DATA_HOME).
  // Offscreen unless an X display is named.
  std::unique_ptr<Child> startProgram(const std::string& script, const std::string& busAddress, bool ownDevice = false,
                                      const std::string& display = "") {
    // Closed at the end of the statement, so the program finds the whole script. Each start
    // overwrites the previous one.
    std::ofstream(dir / "script") << script;
    std::vector<std::string> argv{KCB_PROGRAM, "--view", "qt", "--script", (dir / "script").string()};
    if (!ownDevice) argv.insert(argv.end(), {"--device", (dir / "device").string()});
    // On a real X display the window starts hidden; the offscreen runs start without this option.
    if (!display.empty()) argv.push_back("--hidden");
    return std::make_unique<Child>(
        argv,
        std::vector<std::string>{display.empty() ? "QT_QPA_PLATFORM=offscreen" : "DISPLAY=" + display,
                                 display.empty() ? "-DISPLAY" : "-QT_QPA_PLATFORM", "-WAYLAND_DISPLAY",
                                 "DBUS_SESSION_BUS_ADDRESS=" + busAddress,
                                 "XDG_CONFIG_HOME=" + (dir / "config").string(), "XDG_DATA_HOME=" + (dir / "data").string(),
                                 "XDG_RUNTIME_DIR=" + dir.string()},
        (dir / "program.out").string());
  }

  // The logged calls, one entry each (a body may span lines).
  std::vector<std::string> calls() {
    const std::string log = readAll(dir / "calls");
    std::vector<std::string> out;
    // An entry begins with a timestamp at the start of a line. The log "12.5 Notify x", "more",
    // "13.0 CloseNotification 1" on three lines gives two entries, the first being "Notify x" and
    // "more" joined by a newline.
    const std::regex start("(^|\n)[0-9]+\\.[0-9]+ ");
    std::vector<std::size_t> at;
    for (auto it = std::sregex_iterator(log.begin(), log.end(), start); it != std::sregex_iterator(); ++it) {
      // Marks the position just after the timestamp, so entries start with the method's name.
      at.push_back(static_cast<std::size_t>(it->position() + it->length()));
    }
    for (std::size_t i = 0; i < at.size(); ++i) {
      // An entry ends at the newline before the next timestamp; the last one runs to the end of
      // the log.
      const std::size_t end = i + 1 < at.size() ? log.rfind('\n', at[i + 1] - 1) : log.size();
      std::string entry = log.substr(at[i], end - at[i]);
      while (!entry.empty() && entry.back() == '\n') entry.pop_back();
      // Leaves out what the tests cause themselves: the signals sent by invokeAction() and the
      // readiness calls of startService(). The exact counts in the tests depend on this.
      if (entry.rfind("emit ", 0) != 0 && entry.rfind("GetCapabilities", 0) != 0) out.push_back(entry);
    }
    return out;
  }
  // Reads the log afresh each time, so it can be polled with eventually().
  bool called(const std::string& prefix) {
    for (const auto& c : calls()) {
      if (c.rfind(prefix, 0) == 0) return true;
    }
    return false;
  }

  std::filesystem::path dir;
  std::string address;
  std::unique_ptr<Child> bus;
  std::unique_ptr<Child> service;
};

// The 0 after the program's name is the notification to replace, so this is the start of a new
// one.
constexpr const char* ringing = "Notify \"KestrelCallerBox\" 0 \"kestrelcallerbox\" \"Cuộc gọi đến 0438251234\" ";
// Pairs of key and label; the key is what invokeAction() sends back.
constexpr const char* actions = "[\"answer\", \"Trả lời\", \"decline\", \"Từ chối\"]";

TEST_F(QtViewDesktopProcess, ARingIsAnnouncedAnsweredFromTheNotificationReplacedAndWithdrawn) {
  startService();
  // The action has to arrive within the 2500 ms sleep, before the script's own answer.
  auto program = startProgram("ring 0438251234\nsleep 2500\nanswer\nhangup\nsleep 300\n", address);
  ASSERT_TRUE(eventually([&] { return called("Notify"); })) << readAll(dir / "program.out");
  const std::vector<std::string> first = calls();
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(first[0].rfind(ringing, 0), 0u) << first[0];
  EXPECT_NE(first[0].find(actions), std::string::npos) << first[0];
  // The body is what the program says of the number: the sample directory knows it.
  EXPECT_NE(first[0].find("\"Tên thuê bao: Nguyễn Văn An \nĐịa chỉ thuê bao: 25 Hàng Bài"), std::string::npos) << first[0];

  invokeAction(1, "answer");
  // The status is 1 in runs without any script error too, so it shows only that the program ended
  // by itself. What happened is read from the output.
  ASSERT_EQ(program->wait(std::chrono::seconds(20)), 1);
  // The script's own answer came too late: the notification's had answered.
  EXPECT_NE(readAll(dir / "program.out").find("the call is already connected"), std::string::npos)
      << readAll(dir / "program.out");
  const std::vector<std::string> all = calls();
  // The ring, its replacement and the withdrawal. The replacement carries the id 1 that the mock
  // gave the first, so the desktop updates it rather than showing a second.
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[1].rfind("Notify \"KestrelCallerBox\" 1 \"kestrelcallerbox\" \"Đã trả lời 0438251234\" ", 0), 0u) << all[1];
  EXPECT_NE(all[1].find(" [] "), std::string::npos) << all[1];  // nothing left to answer
  EXPECT_EQ(all[2], "CloseNotification 1");
}

TEST_F(QtViewDesktopProcess, DeclineHangsUpAndTheNotificationGoes) {
  startService();
  auto program = startProgram("ring 0438251234\nsleep 2500\nhangup\n", address);
  ASSERT_TRUE(eventually([&] { return called("Notify"); })) << readAll(dir / "program.out");
  invokeAction(1, "decline");
  ASSERT_EQ(program->wait(std::chrono::seconds(20)), 1);
  // The script's hangup finds nothing to end because the declined call is already down.
  EXPECT_NE(readAll(dir / "program.out").find("no call is up"), std::string::npos) << readAll(dir / "program.out");
  const std::vector<std::string> all = calls();
  // Unlike an answered call, a declined one gets no replacement text, just the withdrawal.
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].rfind(ringing, 0), 0u) << all[0];
  EXPECT_EQ(all[1], "CloseNotification 1");
}

TEST_F(QtViewDesktopProcess, OffByTheWindowsOptionAndSilentWithoutAService) {
  startService();
  std::filesystem::create_directories(dir / "config" / "kestrelcallerbox");
  std::ofstream(dir / "config" / "kestrelcallerbox" / "desktop.conf") << "[calls]\nnotify=false\n";
  auto off = startProgram("ring 0438251234\nsleep 500\nhangup\n", address);
  EXPECT_EQ(off->wait(std::chrono::seconds(20)), 1) << readAll(dir / "program.out");
  // The message is evaluated only if the check fails, so front() is never called on an empty list.
  EXPECT_TRUE(calls().empty()) << calls().front();

  // Drops the option so that notifications are at their default again. The loop then covers a bus
  // without a notification service and an address where no bus listens.
  std::filesystem::remove_all(dir / "config");
  service.reset();
  for (const std::string& where : {address, "unix:path=" + (dir / "no-bus").string()}) {
    auto program = startProgram("ring 0438251234\nanswer\nhangup\n", where);
    EXPECT_EQ(program->wait(std::chrono::seconds(20)), 1) << where;
    const std::string out = readAll(dir / "program.out");
    // Ring, answer and hangup must all have worked: a missing service may not disturb the call.
    EXPECT_EQ(out.find("script:"), std::string::npos) << where << out;
  }
}

TEST_F(QtViewDesktopProcess, StartWithTheSystemWritesAndRemovesTheAutostartEntryForThisMachinesDevice) {
  const std::filesystem::path entry = dir / "config" / "autostart" / "kestrelcallerbox.desktop";
  // Tapping 1003 flips the option, so the same script turns it on in the first run and off in the
  // second. That works because both runs share the device under the test's data folder.
  const std::string toggle = "tray 5000\nmenu 32775\ntap 1003\ntap 1\ntap 2\n";
  auto on = startProgram(toggle, address, true);
  ASSERT_EQ(on->wait(std::chrono::seconds(20)), 1) << readAll(dir / "program.out");
  const std::string text = readAll(entry);
  EXPECT_EQ(text.rfind("[Desktop Entry]\n", 0), 0u) << text;
  EXPECT_NE(text.find("\nType=Application\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\nExec=" + std::string(KCB_PROGRAM) + " --view qt --hidden\n"), std::string::npos) << text;
  // Beside the device's own shortcut to the program's module.
  const std::filesystem::path link = dir / "data" / "kestrelcallerbox" / "device" / "Windows" / "StartUp" / "kestrelcallerbox.lnk";
  EXPECT_TRUE(std::filesystem::exists(link));

  // Needs the state the first run left behind; on a fresh device this script would create the
  // entry instead.
  auto off = startProgram(toggle, address, true);
  ASSERT_EQ(off->wait(std::chrono::seconds(20)), 1) << readAll(dir / "program.out");
  EXPECT_FALSE(std::filesystem::exists(entry));
  EXPECT_FALSE(std::filesystem::exists(link));

  // Another device's start-up folder is that device's business alone.
  auto other = startProgram(toggle, address);
  // This run names its own device, where the option is still off, so the script turns it on: the
  // shortcut appears there and no autostart entry does.
  ASSERT_EQ(other->wait(std::chrono::seconds(20)), 1) << readAll(dir / "program.out");
  EXPECT_TRUE(std::filesystem::exists(dir / "device" / "Windows" / "StartUp" / "kestrelcallerbox.lnk"));
  EXPECT_FALSE(std::filesystem::exists(entry));
}

TEST_F(QtViewDesktopProcess, TheTrayIconIsInTheDesktopsTrayAndAClickThereShowsTheMainWindow) {
  // Declared before the program so that it is destroyed after it, even when an assertion leaves
  // the test early.
  qtviewtest::VirtualDisplay x;
  ASSERT_FALSE(x.display().empty()) << "Xvfb (Debian xvfb) is needed";
  // The watcher must be on the bus before the program starts, so that the program finds a tray to
  // register with.
  startTrayWatcher();
  // Started in the tray; the program settles behind its own icon.
  auto program = startProgram("sleep 2500\ndump\n", address, false, x.display());
  ASSERT_TRUE(eventually([&] { return called("RegisterStatusNotifierItem"); })) << readAll(dir / "program.out");
  std::string item;
  for (const auto& c : calls()) {
    // The prefix with its opening quote is 28 characters, and the closing quote is one more. An
    // entry naming ":1.5" is 33 long, so 33 - 29 = 4 characters are kept.
    if (c.rfind("RegisterStatusNotifierItem \"", 0) == 0) item = c.substr(28, c.size() - 29);
  }
  ASSERT_FALSE(item.empty());
  // The icon is the device's tray icon: a green handset.
  const std::string itemObject = "import dbus; o = dbus.SessionBus().get_object('" + item + "', '/StatusNotifierItem'); ";
  // Takes the widest pixmap; its pixels are four bytes each in the order alpha, red, green, blue.
  // A pixel counts as green if it is more than half opaque and its green exceeds both red and blue
  // by over 40, and more than 40 such pixels are needed. The verdict comes back as the exit
  // status.
  EXPECT_EQ(python(itemObject +
                   "p = dbus.Interface(o, 'org.freedesktop.DBus.Properties').Get('org.kde.StatusNotifierItem', 'IconPixmap'); "
                   "w, h, d = max(p, key=lambda x: x[0]); d = bytes(d); "
                   "green = sum(1 for i in range(0, len(d), 4) if d[i] > 128 and d[i + 2] > d[i + 1] + 40 and d[i + 2] > d[i + 3] + 40); "
                   "exit(0 if green > 40 else 1)"),
            0);
  // A click on it in the panel.
  EXPECT_EQ(python(itemObject + "dbus.Interface(o, 'org.kde.StatusNotifierItem').Activate(dbus.Int32(0), dbus.Int32(0))"), 0);
  // The click has to land during the script's 2500 ms sleep, since the dump that follows is what
  // shows the window.
  ASSERT_EQ(program->wait(std::chrono::seconds(20)), 1) << readAll(dir / "program.out");
  const std::string out = readAll(dir / "program.out");
  // The main window came out of the tray as a tap on the device's icon brings it.
  EXPECT_NE(out.find("\"title\":\"KestrelCallerBox 2.0.\",\"visible\":true"), std::string::npos) << out;
}

TEST(QtViewAutostart, ExecArgumentsAreQuotedAsDesktopEntriesWant) {
  // A space calls for quotes. A dollar sign, backtick or double quote gets two backslashes in the
  // file: one escapes the character within the quotes, and the other escapes that backslash for
  // the entry's string value. A percent sign is doubled because a single one starts a field code,
  // and it needs no quotes.
  const struct {
    const char* argument;
    const char* written;
  } cases[] = {
      {"/usr/bin/kestrelcallerbox", "/usr/bin/kestrelcallerbox"},
      {"/home/an/My Programs/kcb", "\"/home/an/My Programs/kcb\""},
      {"/opt/a$b`c\"d", "\"/opt/a\\\\$b\\\\`c\\\\\"d\""},
      {"/opt/100%", "/opt/100%%"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(views::qt::execArgument(QString::fromUtf8(c.argument)).toStdString(), c.written) << c.argument;
  }
}

}  // namespace
