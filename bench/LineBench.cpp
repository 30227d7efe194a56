// A real incoming call on the modem line, from the moment the modem service announces it to
// the moment a monitoring line has the caller's number from the call information: the signal
// through a private bus, the device's read of the call's properties, the line events.
// The stand-in service runs in this process on its own connection, pumped by the device.

#include <benchmark/benchmark.h>
#include <sdbus-c++/sdbus-c++.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include "device/tapi.h"
#include "platform/Device.h"
#include "platform/EventSource.h"
#include "platform/Pump.h"
#include "platform/Telephony.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* callInterface = "org.freedesktop.ModemManager1.Call";
constexpr const char* voiceInterface = "org.freedesktop.ModemManager1.Modem.Voice";
constexpr const char* modemPath = "/org/freedesktop/ModemManager1/Modem/0";
// Has to spell the same digits as the Number property served by ring(), since monitor() accepts
// nothing but an exact match.
const std::u16string caller = u"+842438251234";

// dbus-daemon on a socket in a folder of its own, for as long as the benchmark runs.
struct PrivateBus {
  fs::path dir;
  // Stays -1 until a spawn is tried. The destructor acts on positive values only, because kill
  // with -1 would reach every process this user may signal.
  pid_t pid = -1;
  std::string address;

  // True once the daemon has printed its address, so clients can connect straight away. After a
  // failure, dir and pid still record what was made, and the destructor clears it.
  bool start() {
    std::string pattern = (fs::temp_directory_path() / "kcb-linebench-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) return false;
    dir = pattern;
    // The temporary stream closes at the end of the statement, so the configuration is complete on
    // disk before the daemon starts.
    std::ofstream(dir / "bus.conf") << "<busconfig><type>custom</type><listen>unix:path=" << (dir / "bus").string()
                                    << "</listen><auth>EXTERNAL</auth><policy context=\"default\"><allow user=\"*\"/>"
                                       "<allow own=\"*\"/><allow send_destination=\"*\"/><allow receive_sender=\"*\"/>"
                                       "</policy></busconfig>\n";
    int out[2];
    if (::pipe(out) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    const std::string config = "--config-file=" + (dir / "bus.conf").string();
    char* argv[] = {const_cast<char*>("/usr/bin/dbus-daemon"), const_cast<char*>(config.c_str()),
                    const_cast<char*>("--nofork"), const_cast<char*>("--nopidfile"), const_cast<char*>("--nosyslog"),
                    const_cast<char*>("--print-address=1"), nullptr};
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    if (spawned != 0) {
      pid = -1;
      ::close(out[0]);
      return false;
    }
    char line[512];
    FILE* printed = ::fdopen(out[0], "r");
    // Blocks until the daemon prints its line. The parent has closed its own write end, so a
    // daemon that exits without printing gives end of file here and not an endless wait.
    const bool read = std::fgets(line, sizeof line, printed) != nullptr;
    std::fclose(printed);
    if (!read) return false;
    address = line;
    while (!address.empty() && address.back() == '\n') address.pop_back();
    return true;
  }

  // The daemon is stopped and reaped before its folder goes, and the error_code form of remove_all
  // keeps a failed deletion from throwing out of the destructor.
  ~PrivateBus() {
    if (pid > 0) {
      ::kill(pid, SIGTERM);
      ::waitpid(pid, nullptr, 0);
    }
    std::error_code ec;
    if (!dir.empty()) fs::remove_all(dir, ec);
  }
};

// The modem service's side: one modem with voice under an object manager, and the calls it
// announces, each with the properties and signal the device reads.
class StandInService : public platform::EventSource {
 public:
  // Connects to the bus named by DBUS_SYSTEM_BUS_ADDRESS, so the variable must already hold the
  // private bus's address. A failure throws sdbus::Error, which the benchmark catches.
  StandInService() : connection(sdbus::createSystemBusConnection("org.freedesktop.ModemManager1")) {
    root = sdbus::createObject(*connection, "/org/freedesktop/ModemManager1");
    root->addObjectManager();
    modem = sdbus::createObject(*connection, modemPath);
    modem->registerProperty("Calls").onInterface(voiceInterface).withGetter([] { return std::vector<sdbus::ObjectPath>{}; });
    modem->registerSignal("CallAdded").onInterface(voiceInterface).withParameters<sdbus::ObjectPath>();
    modem->registerSignal("CallDeleted").onInterface(voiceInterface).withParameters<sdbus::ObjectPath>();
    modem->finishRegistration();
  }

  // Each call gets a path of its own, ending in /1 for the first, and its object replaces the
  // previous call's. Registration is finished and the state set before CallAdded goes out, so a
  // read prompted by the signal finds the properties.
  void ring() {
    const std::string path = "/org/freedesktop/ModemManager1/Call/" + std::to_string(++serial);
    call = sdbus::createObject(*connection, path);
    call->registerProperty("State").onInterface(callInterface).withGetter([this] { return state; });
    call->registerProperty("Direction").onInterface(callInterface).withGetter([] { return std::int32_t{1}; });
    call->registerProperty("Number").onInterface(callInterface).withGetter([] { return std::string("+842438251234"); });
    call->registerSignal("StateChanged").onInterface(callInterface).withParameters<std::int32_t, std::int32_t, std::uint32_t>();
    call->finishRegistration();
    state = 3;
    modem->emitSignal("CallAdded").onInterface(voiceInterface).withArguments(sdbus::ObjectPath(path));
  }

  // Needs an earlier ring(), as it uses the call object. The signal carries the old and the new
  // state, 3 and 7, so it goes out before state changes. The object stays registered until the
  // next ring() replaces it.
  void end() {
    call->emitSignal("StateChanged").onInterface(callInterface).withArguments(state, std::int32_t{7}, std::uint32_t{0});
    state = 7;
    modem->emitSignal("CallDeleted").onInterface(voiceInterface).withArguments(sdbus::ObjectPath(call->getObjectPath()));
  }

  int descriptor() const override { return connection->getEventLoopPollData().fd; }
  int timeoutMs() const override { return connection->getEventLoopPollData().getPollTimeout(); }
  bool dispatchReady() override {
    // Drains the connection, because several messages may wait behind a single wake-up of the
    // descriptor.
    bool any = false;
    while (connection->processPendingRequest()) any = true;
    return any;
  }

 private:
  std::unique_ptr<sdbus::IConnection> connection;
  // Declared after connection and so destroyed before it, as the objects are registered on that
  // connection.
  std::unique_ptr<sdbus::IObject> root, modem, call;
  std::int32_t state = 0;
  int serial = 0;
};

// Ends a wait that would otherwise never end.
struct Deadline : platform::EventSource {
  std::chrono::steady_clock::time_point at;
  int timeoutMs() const override {
    // The cast drops fractions, so within the last millisecond the timeout is already 0 and the
    // wait no longer sleeps.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(at - std::chrono::steady_clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
  }
  bool dispatchReady() override { return false; }
  bool passed() const { return std::chrono::steady_clock::now() >= at; }
};

bool callerIdRead = false;

// Reads the number back as a monitoring program would. A different number leaves callerIdRead
// false, so the ring ends in a timeout and not in a false measurement.
void monitor(DWORD, DWORD message, DWORD_PTR, DWORD_PTR param1, DWORD_PTR, DWORD_PTR) {
  if (message != LINE_CALLINFO || param1 != LINECALLINFOSTATE_CALLERID) return;
  // The caller ID lies behind the structure's fixed part, at an offset counted from its start, so
  // the buffer is larger than LINECALLINFO and dwTotalSize says how much may be filled.
  std::vector<BYTE> buffer(1328);
  auto* info = reinterpret_cast<LINECALLINFO*>(buffer.data());
  info->dwTotalSize = 1328;
  if (lineGetCallInfo(platform::telephony::currentCallHandle(), info) != 0 || info->dwCallerIDSize == 0) return;
  callerIdRead = std::u16string(reinterpret_cast<const char16_t*>(buffer.data() + info->dwCallerIDOffset)) == caller;
}

// Gives done five seconds from now. The deadline must be registered as an event source, or a
// blocking pumpOnce could sleep past it.
bool pumpUntil(const std::function<bool()>& done, Deadline& deadline) {
  deadline.at = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!done()) {
    if (deadline.passed()) return false;
    platform::pumpOnce(true);
  }
  return true;
}

void measureRings(benchmark::State& state, StandInService& service) {
  Deadline deadline;
  platform::addEventSource(&service);
  platform::addEventSource(&deadline);
  HLINEAPP app = 0;
  HLINE line = 0;
  DWORD devices = 0, version = 0;
  LINEEXTENSIONID extension{};
  lineInitialize(&app, nullptr, monitor, u"bench", &devices);
  lineNegotiateAPIVersion(app, 0, 0x00020000, 0x00020000, &version, &extension);
  lineOpen(app, 0, &line, 0x00020000, 0, 1, LINECALLPRIVILEGE_MONITOR, LINEMEDIAMODE_INTERACTIVEVOICE, nullptr);
  if (!pumpUntil([] { return platform::telephony::lineStatus().state == "ready"; }, deadline)) {
    // After SkipWithError the loop below runs no iteration, so control falls through to the
    // shutdown.
    state.SkipWithError(("the modem line is not ready: " + platform::telephony::lineStatusText()).c_str());
  }
  for (auto _ : state) {
    // Cleared before the ring, or the previous call's success would end the wait at once.
    callerIdRead = false;
    const auto start = std::chrono::steady_clock::now();
    service.ring();
    if (!pumpUntil([] { return callerIdRead; }, deadline)) {
      state.SkipWithError("the caller ID did not come");
      break;
    }
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    service.end();
    // Pending line events are waited for as well, since a late one from this call could otherwise
    // fall into the next iteration's timing.
    if (!pumpUntil([] { return platform::telephony::callState() == platform::telephony::CallState::idle &&
                               !platform::telephony::lineEventsPending(); },
                   deadline)) {
      state.SkipWithError("the call did not end");
      break;
    }
  }
  lineShutdown(app);
  platform::removeEventSource(&deadline);
  platform::removeEventSource(&service);
}

void BM_ModemRingToCallerId(benchmark::State& state) {
  // Declared outside the try block so that it outlives service: the daemon is still running when
  // the service disconnects, and the device's root inside bus.dir is deleted last.
  PrivateBus bus;
  if (::access("/usr/bin/dbus-daemon", X_OK) != 0 || !bus.start()) {
    state.SkipWithError("dbus-daemon cannot start (Debian package dbus-daemon)");
    return;
  }
  ::setenv("DBUS_SYSTEM_BUS_ADDRESS", bus.address.c_str(), 1);
  try {
    // The service is there before the device, as on a phone.
    StandInService service;
    platform::DeviceOptions options;
    options.root = bus.dir / "device";
    fs::create_directories(options.root);
    options.line = "modemmanager";
    if (platform::bootDevice(options)) {
      measureRings(state, service);
    } else {
      state.SkipWithError("the device does not boot");
    }
    platform::shutdownDevice();
  } catch (const sdbus::Error& e) {
    state.SkipWithError(("the stand-in modem service: " + e.getMessage()).c_str());
  }
  ::unsetenv("DBUS_SYSTEM_BUS_ADDRESS");
}
BENCHMARK(BM_ModemRingToCallerId)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
