// A call on a softphone's line: from the softphone's word that a call comes in (its event
// written to the device's control connection) to the caller's number in the hands of a
// program monitoring the line (the caller-ID report and the call information read back).

#include <benchmark/benchmark.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "device/tapi.h"
#include "platform/Device.h"
#include "platform/EventSource.h"
#include "platform/Pump.h"

namespace {

using Clock = std::chrono::steady_clock;

// What the callback has learned of the current call. The benchmark assigns a fresh value before
// each ring, so an old number or idle flag cannot satisfy a new wait.
struct Seen {
  HCALL call = 0;
  std::u16string callerId;
  bool idle = false;
};
Seen seen;

void onLine(DWORD device, DWORD message, DWORD_PTR, DWORD_PTR param1, DWORD_PTR, DWORD_PTR) {
  // For this message the first parameter is the call's handle. It has to be kept here, because the
  // caller-ID branch below reads the call information through it.
  if (message == LINE_CALLSTATE && param1 == LINECALLSTATE_OFFERING) seen.call = device;
  if (message == LINE_CALLSTATE && param1 == LINECALLSTATE_IDLE) seen.idle = true;
  if (message != LINE_CALLINFO || param1 != LINECALLINFOSTATE_CALLERID) return;
  std::vector<std::uint8_t> buffer(4096);
  auto* info = reinterpret_cast<LINECALLINFO*>(buffer.data());
  info->dwTotalSize = static_cast<DWORD>(buffer.size());
  if (lineGetCallInfo(seen.call, info) != 0 || info->dwCallerIDSize < 2) return;
  const auto* text = reinterpret_cast<const char16_t*>(buffer.data() + info->dwCallerIDOffset);
  // The size is in bytes and includes the terminator: ten digits take 22 bytes, and 22 / 2 - 1
  // gives 10 units.
  seen.callerId.assign(text, info->dwCallerIDSize / 2 - 1);
}

// Bounds every wait of the pump, so that a line that never reports fails the run.
struct Tick : platform::EventSource {
  // A blocking pumpOnce wakes after 50 ms at the latest, which lets pumpUntil() look at its own
  // deadline.
  int timeoutMs() const override { return 50; }
  bool dispatchReady() override { return false; }
};

template <typename Done>
bool pumpUntil(Done done) {
  const auto deadline = Clock::now() + std::chrono::seconds(5);
  while (!done()) {
    if (Clock::now() > deadline) return false;
    platform::pumpOnce(true);
  }
  return true;
}

// Frames the text as a netstring, so {"a":1} goes out as 7:{"a":1}, with the closing comma. The
// length counts UTF-8 bytes, not characters. MSG_NOSIGNAL turns a closed connection into a false
// result where SIGPIPE would end the process.
bool sendFrame(int peer, const std::string& json) {
  const std::string frame = std::to_string(json.size()) + ":" + json + ",";
  return ::send(peer, frame.data(), frame.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(frame.size());
}

// The id ties CALL_CLOSED to its CALL_INCOMING. It is pasted in unescaped, so it must not contain
// quotes or backslashes.
std::string callEvent(const char* type, const std::string& id) {
  return std::string("{\"event\":true,\"type\":\"") + type +
         "\",\"class\":\"call\",\"accountaor\":\"sip:0912345678@127.0.0.1\",\"direction\":\"incoming\","
         "\"peeruri\":\"sip:0438251234@127.0.0.1\",\"peerdisplayname\":\"Nguyễn Văn An\",\"id\":\"" +
         id + "\",\"param\":\"\"}";
}

void BM_SipRingToCallerId(benchmark::State& state) {
  const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  // The port stays 0, so the system picks a free one; getsockname reads it back for the device's
  // line option.
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
  ::listen(listener, 1);
  ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size);

  std::string pattern = (std::filesystem::temp_directory_path() / "kcb-bench-sip-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) std::abort();
  platform::DeviceOptions options;
  options.root = pattern;
  options.line = "sip:127.0.0.1:" + std::to_string(ntohs(address.sin_port));
  // The listener already exists, so the device's connection can wait in its backlog until it is
  // accepted below.
  if (!platform::bootDevice(options)) std::abort();
  Tick tick;
  platform::addEventSource(&tick);
  pollfd p{listener, POLLIN, 0};
  // If no connection comes within five seconds, peer is -1 and the benchmark is skipped instead of
  // hanging in accept.
  const int peer = ::poll(&p, 1, 5000) > 0 ? ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC) : -1;
  HLINEAPP app = 0;
  HLINE line = 0;
  DWORD devices = 0;
  DWORD version = 0;
  LINEEXTENSIONID extension{};
  if (peer < 0 || lineInitialize(&app, nullptr, onLine, u"bench", &devices) != 0 ||
      lineNegotiateAPIVersion(app, 0, 0x00020000, 0x00020000, &version, &extension) != 0 ||
      lineOpen(app, 0, &line, version, 0, 1, LINECALLPRIVILEGE_MONITOR, LINEMEDIAMODE_INTERACTIVEVOICE, nullptr) != 0) {
    state.SkipWithError("the device's SIP line does not open");
  }
  int calls = 0;
  for (auto _ : state) {
    if (line == 0) break;
    const std::string id = "c" + std::to_string(calls++);
    seen = {};
    const auto started = Clock::now();
    // The expected number is the user part of peeruri in the event, not the display name.
    if (!sendFrame(peer, callEvent("CALL_INCOMING", id)) ||
        !pumpUntil([] { return seen.callerId == u"0438251234"; })) {
      state.SkipWithError("no caller ID");
      break;
    }
    // Taken before the call is closed, so ending it is not part of the measured time.
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - started).count());
    if (!sendFrame(peer, callEvent("CALL_CLOSED", id)) || !pumpUntil([] { return seen.idle; })) {
      state.SkipWithError("the call does not end");
      break;
    }
  }
  // A handle still 0 was never opened. The line is closed before the application that owns it.
  if (line) lineClose(line);
  if (app) lineShutdown(app);
  // The source lives on this stack frame, so the pump must let go of it before the function
  // returns.
  platform::removeEventSource(&tick);
  platform::shutdownDevice();
  if (peer >= 0) ::close(peer);
  ::close(listener);
  std::error_code ec;
  std::filesystem::remove_all(pattern, ec);
}
BENCHMARK(BM_SipRingToCallerId)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
