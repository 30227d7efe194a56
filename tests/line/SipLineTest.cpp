// The program on a softphone's line: real softphones on loopback, one watched by the device
// through its control socket, the others calling it or called from the program; and a control
// socket of the test's own for what no softphone sends.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "LineProgram.h"
#include "Softphone.h"

namespace linetest {
namespace {

constexpr const char* anNumber = "0438251234";
// Compared as a whole, so the space before the line break counts too.
constexpr const char* anInPopup =
    "Tên thuê bao: Nguyễn Văn An \r\nĐịa chỉ thuê bao: 25 Hàng Bài, P. Hàng Bài, Q. Hoàn Kiếm-Thành phố Hà Nội";
// regint=0 keeps baresip from registering with a server; the softphones call each other directly
// on loopback.
constexpr const char* deviceAccount = "<sip:0912345678@127.0.0.1>;regint=0";

// This and backend return references into the dump they are given, so the dump must live, and stay
// unassigned, for as long as the result is used.
const Json& windowOf(const Json& dump, long long templateId) { return dump["windows"].find("template", templateId); }
std::string controlText(const Json& window, long long id) { return window["controls"].find("id", id)["text"].string; }
std::string callState(const Json& dump) { return dump["phone"]["state"].string; }
const Json& backend(const Json& dump) { return dump["line"]["backend"]; }

// Makes a condition for dumpUntil. It keeps the pointer, not a copy of the text, so state must
// outlive the wait, as a string literal does.
auto inState(const char* state) {
  return [state](const Json& d) { return callState(d) == state; };
}

// A listening control socket on loopback that says what the test tells it to.
class FakeControlSocket {
 public:
  // Port 0 lets the system choose a free port, which getsockname then reads back. When bind,
  // listen or getsockname fails, listener_ returns to -1 and port_ stays 0, so tests check
  // listening() before they use the address.
  explicit FakeControlSocket(int port = 0) {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // SO_REUSEADDR allows binding a port that was in use a moment ago, which a test needs when it
    // passes a port of its own.
    const int on = 1;
    ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    socklen_t size = sizeof address;
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(listener_, 4) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
      ::close(listener_);
      listener_ = -1;
      return;
    }
    port_ = ntohs(address.sin_port);
  }
  ~FakeControlSocket() {
    dropPeer();
    if (listener_ >= 0) ::close(listener_);
  }
  int port() const { return port_; }
  bool listening() const { return listener_ >= 0; }
  std::string address() const { return "127.0.0.1:" + std::to_string(port_); }

  // Takes the next connection, waiting at most within.
  bool acceptPeer(std::chrono::milliseconds within = std::chrono::seconds(10)) {
    // A timeout and a poll error both give false, and the present peer is then left as it was.
    pollfd p{listener_, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(within.count())) <= 0) return false;
    // Replaces the old peer only now that a new connection is there. It also empties received_, so
    // that the rest of a frame from the old connection is not read as the start of the new one.
    dropPeer();
    peer_ = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    return peer_ >= 0;
  }
  // MSG_NOSIGNAL makes sending to a closed connection return an error; without it SIGPIPE would
  // end the whole test process. A send that takes only part of the bytes counts as a failure.
  bool sendRaw(const std::string& bytes) {
    return peer_ >= 0 && ::send(peer_, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
  }
  // The length is in bytes, not characters, which matters for UTF-8 names. The payload "{}" goes
  // out as "2:{},".
  bool sendFrame(const std::string& json) { return sendRaw(std::to_string(json.size()) + ":" + json + ","); }
  // The next frame the device sent; missing when none came within.
  Json readFrame(std::chrono::milliseconds within = std::chrono::seconds(10)) {
    // One deadline covers the whole frame, so a frame that trickles in piece by piece cannot
    // stretch the wait.
    const auto deadline = std::chrono::steady_clock::now() + within;
    while (peer_ >= 0) {
      const auto colon = received_.find(':');
      if (colon != std::string::npos) {
        const std::size_t length = std::stoul(received_.substr(0, colon));
        // The 2 stands for the colon and the closing comma. In "2:{}," the colon is at 1, so the
        // frame is complete at 1 + 2 + 2 = 5 bytes.
        if (received_.size() >= colon + length + 2) {
          const Json frame = devicetest::parseJson(std::string_view(received_).substr(colon + 1, length));
          // Bytes after this frame stay for the next call, since one recv may bring several
          // frames.
          received_.erase(0, colon + length + 2);
          return frame;
        }
      }
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      pollfd p{peer_, POLLIN, 0};
      if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
      char chunk[4096];
      const ssize_t n = ::recv(peer_, chunk, sizeof chunk, 0);
      // Zero means that the device closed the connection. Like an error or a timeout, it ends the
      // wait with an empty Json.
      if (n <= 0) break;
      received_.append(chunk, static_cast<std::size_t>(n));
    }
    return {};
  }
  void dropPeer() {
    if (peer_ >= 0) ::close(peer_);
    peer_ = -1;
    received_.clear();
  }
  // Closes the listening socket only: an accepted peer stays connected, and port_ keeps its number
  // for a later socket on the same port.
  void stopListening() {
    if (listener_ >= 0) ::close(listener_);
    listener_ = -1;
  }

 private:
  int listener_ = -1;
  int peer_ = -1;
  int port_ = 0;
  // What has arrived from the peer but has not yet been returned by readFrame.
  std::string received_;
};

// An event of class "call" as the softphone sends it; peer is the JSON of its peeruri (and
// display name) fields.
std::string callEvent(const std::string& type, const std::string& direction, const std::string& id,
                      const std::string& peer) {
  // The parts are joined without escaping, so type, direction and id must hold nothing that JSON
  // would escape, and peer must be complete "name":value pairs.
  return "{\"event\":true,\"type\":\"" + type +
         "\",\"class\":\"call\",\"accountaor\":\"sip:0912345678@127.0.0.1\",\"direction\":\"" + direction +
         "\"," + peer + ",\"id\":\"" + id + "\",\"param\":\"\"}";
}

std::string incomingEvent(const std::string& id, const std::string& uri) {
  return callEvent("CALL_INCOMING", "incoming", id, "\"peeruri\":\"" + uri + "\"");
}

// Holds what one test needs: a folder, the softphone that the program watches, and the program. A
// test uses either startDevice, with a real softphone, or startProgramOn, with a
// FakeControlSocket; tests that need several runs start their own LineProgram instead.
class SipLine : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip here leaves dir empty, and TearDown then has nothing to remove.
    if (!softphoneInstalled()) GTEST_SKIP() << "baresip-core is not installed: the SIP line's tests need its softphone";
    std::string pattern = (std::filesystem::temp_directory_path() / "kcb-sip-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir = pattern;
  }
  void TearDown() override {
    std::error_code ec;
    if (!dir.empty()) std::filesystem::remove_all(dir, ec);
  }

  // The device's softphone and the program watching it; false (the test fails) when either
  // cannot start.
  bool startDevice(const std::string& account = deviceAccount, const std::vector<std::string>& programOptions = {}) {
    std::string error;
    if (!device.start(dir / "device-phone", account, error)) {
      ADD_FAILURE() << error;
      return false;
    }
    // The control address is known only after the softphone has started, so the program has to
    // come second.
    std::vector<std::string> options = {"--line", "sip:" + device.controlAddress()};
    options.insert(options.end(), programOptions.begin(), programOptions.end());
    if (!program.start(dir / "device", options, dir / "err")) {
      ADD_FAILURE() << "the program does not start";
      return false;
    }
    // Connected once the device reports its line ready.
    const Json d = program.dumpUntil([](const Json& d) { return backend(d)["state"].string == "ready"; });
    if (d.isNull()) ADD_FAILURE() << "the line is not ready: " << program.err();
    return !d.isNull();
  }
  // The test owns the phone. name becomes its folder under dir, so two phones in one test need
  // different names.
  bool startCaller(Softphone& phone, const std::string& account, const std::string& name) {
    std::string error;
    if (!phone.start(dir / name, account, error) || !phone.connect()) {
      ADD_FAILURE() << error;
      return false;
    }
    return true;
  }
  // Returns once the program's connection has been accepted, so the test can send frames straight
  // away.
  bool startProgramOn(FakeControlSocket& softphone) {
    if (!program.start(dir / "device", {"--line", "sip:" + softphone.address()}, dir / "err") ||
        !softphone.acceptPeer()) {
      ADD_FAILURE() << "the program does not connect: " << program.err();
      return false;
    }
    return true;
  }
  // Reads the call log through the program's own windows: it opens window 146 by script, copies
  // the items of list 1052 out of one dump, and taps 2 afterwards. The lines come in the order in
  // which the calls were made.
  std::vector<std::string> history() {
    program.send("tray 5000");
    program.send("tap 1055");
    const Json d = program.dump();
    std::vector<std::string> lines;
    for (const Json& item : windowOf(d, 146)["controls"].find("id", 1052)["items"].array) lines.push_back(item.string);
    program.send("tap 2");
    return lines;
  }

  // program is declared after device and is therefore destroyed before the softphone it watches.
  std::filesystem::path dir;
  Softphone device;
  LineProgram program;
};

// Follows one call across three processes: the caller dials the device's softphone, which tells
// the program over the control socket, and the program's answer and hang-up travel back the same
// way. Each step is checked at both ends, by the caller's events and by the program's dump.
TEST_F(SipLine, AnIncomingCallPopsUpTheCallersEntryAndHangingUpOnTheDeviceEndsTheRealCall) {
  Softphone caller;
  ASSERT_TRUE(startDevice());
  ASSERT_TRUE(startCaller(caller, "\"Nguyễn Văn An\" <sip:0438251234@127.0.0.1>;regint=0", "caller"));
  ASSERT_TRUE(caller.command("dial", device.uri("0912345678")));

  Json d = program.dumpUntil(inState("offering"));
  ASSERT_FALSE(d.isNull()) << program.err();
  EXPECT_EQ(d["phone"]["number"].string, anNumber);
  EXPECT_EQ(d["phone"]["name"].string, "Nguyễn Văn An");
  program.send("key RETURN");
  d = program.dump();
  // popup refers into d and is not valid once d is assigned again below, which is why the check
  // after the hang-up looks the window up anew.
  const Json& popup = windowOf(d, 130);
  ASSERT_FALSE(popup.isNull()) << program.err();
  EXPECT_EQ(controlText(popup, 1001), std::string("Thông tin thuê bao ") + anNumber);
  EXPECT_EQ(controlText(popup, 1011), anInPopup);

  program.send("answer");
  EXPECT_FALSE(caller.waitForCallEvent("CALL_ESTABLISHED").isNull()) << device.log();
  EXPECT_FALSE(program.dumpUntil(inState("connected")).isNull());
  program.send("hangup");
  EXPECT_FALSE(caller.waitForCallEvent("CALL_CLOSED").isNull()) << device.log();
  d = program.dumpUntil(inState("idle"));
  ASSERT_FALSE(d.isNull());
  EXPECT_TRUE(windowOf(d, 130).isNull());

  const std::vector<std::string> lines = history();
  ASSERT_EQ(lines.size(), 1u) << program.err();
  // The name that the caller sent stands in brackets after the number; calls without a display
  // name are logged with the number alone.
  EXPECT_EQ(lines[0].rfind("0438251234.(Nguyễn Văn An) gọi đến lúc ", 0), 0u) << lines[0];
  // These tests expect 1 from a program that ran its script to the end, and 2 from one that
  // refused its --line value.
  EXPECT_EQ(program.finish(), 1);
}

// A caller as lines give numbers today: the directory's subscriber with today's plan on, as
// the line reported the number, and nobody with the plan off.
TEST_F(SipLine, ARingFromPlus84ShowsTheSubscriberWithTodaysPlan) {
  struct Case {
    const char* plan;
    const char* title;
    const char* body;
  };
  // Both runs get the same number, +842438251234. With "today" it is matched to the subscriber and
  // shown as (024) 3825 1234; with "parts" it is shown as it came and finds no entry. phone.number
  // is the same in both.
  const Case cases[] = {
      {"today", "Thông tin thuê bao (024) 3825 1234", anInPopup},
      {"parts", "Thông tin thuê bao +842438251234", "Không có dữ liệu cho thuê bao này "},
  };
  Softphone caller;
  std::string error;
  ASSERT_TRUE(device.start(dir / "device-phone", deviceAccount, error)) << error;
  ASSERT_TRUE(startCaller(caller, "<sip:+842438251234@127.0.0.1>;regint=0", "caller"));
  for (const Case& c : cases) {
    // Each plan needs a program of its own, since the plan is a start option. The softphones keep
    // running, and separate error files keep the messages of the two runs apart.
    LineProgram run;
    ASSERT_TRUE(run.start(dir / "device", {"--line", "sip:" + device.controlAddress(), "--plan", c.plan},
                          dir / (std::string("err ") + c.plan)));
    ASSERT_FALSE(run.dumpUntil([](const Json& d) { return backend(d)["state"].string == "ready"; }).isNull());
    ASSERT_TRUE(caller.command("dial", device.uri("0912345678")));
    Json d = run.dumpUntil(inState("offering"));
    ASSERT_FALSE(d.isNull()) << run.err();
    EXPECT_EQ(d["phone"]["number"].string, "+842438251234");
    run.send("key RETURN");
    d = run.dump();
    EXPECT_EQ(controlText(windowOf(d, 130), 1001), c.title) << c.plan;
    EXPECT_EQ(controlText(windowOf(d, 130), 1011), c.body) << c.plan;
    ASSERT_TRUE(caller.command("hangup"));
    EXPECT_FALSE(run.dumpUntil(inState("idle")).isNull());
    EXPECT_EQ(run.finish(), 1) << run.err();
  }
}

// Calls one after another on one line: who ends each, and what the call log keeps of it.
TEST_F(SipLine, EachRealCallIsLoggedAsAnsweredOrMissed) {
  struct Case {
    bool answered;
    bool callerHangsUp;  // else the device does
    const char* logged;
  };
  // Whether the call was answered decides the wording, not who ended it: both unanswered calls are
  // logged as missed.
  const Case cases[] = {
      {true, true, "0438251234. gọi đến lúc "},
      {false, true, "0438251234. gọi nhỡ lúc "},
      {false, false, "0438251234. gọi nhỡ lúc "},  // turned down on the device
  };
  Softphone caller;
  ASSERT_TRUE(startDevice());
  ASSERT_TRUE(startCaller(caller, "<sip:0438251234@127.0.0.1>;regint=0", "caller"));
  for (const Case& c : cases) {
    ASSERT_TRUE(caller.command("dial", device.uri("0912345678")));
    ASSERT_FALSE(program.dumpUntil(inState("offering")).isNull()) << program.err();
    if (c.answered) {
      program.send("answer");
      ASSERT_FALSE(program.dumpUntil(inState("connected")).isNull()) << c.logged;
      // The caller must also know that the call is up, or its hang-up in the next step could cut
      // off a call that is still being set up.
      ASSERT_FALSE(caller.waitForCallEvent("CALL_ESTABLISHED").isNull());
    }
    if (c.callerHangsUp) {
      ASSERT_TRUE(caller.command("hangup"));
    } else {
      program.send("hangup");
    }
    // Both ends must be done with this call before the next dial; otherwise the next one would
    // arrive as a second call on a busy line.
    EXPECT_FALSE(caller.waitForCallEvent("CALL_CLOSED").isNull()) << c.logged;
    EXPECT_FALSE(program.dumpUntil(inState("idle")).isNull()) << c.logged;
  }
  const std::vector<std::string> lines = history();
  // Has to stop the test on a mismatch, because the loop below uses the line's index to look up
  // its case.
  ASSERT_EQ(lines.size(), std::size(cases)) << program.err();
  for (std::size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i].rfind(cases[i].logged, 0), 0u) << lines[i];
}

TEST_F(SipLine, GoiCallsTheNumberThroughTheSoftphone) {
  Softphone called;
  std::string error;
  // The called softphone starts first because its port becomes part of the device's account.
  ASSERT_TRUE(startCaller(called, "<sip:0438251234@127.0.0.1>;regint=0", "called"));
  // The device's account is at the called softphone's address, where a bare number is dialled.
  const std::string calledPort = called.uri("x").substr(called.uri("x").rfind(':') + 1);
  ASSERT_TRUE(startDevice("<sip:0912345678@127.0.0.1:" + calledPort + ">;regint=0"));

  program.send("tray 5000");
  program.send(std::string("type 1012 ") + anNumber);
  program.send("tap 1016");
  program.send("answer OK");  // the phone's own "Gọi 0438251234?"
  const Json incoming = called.waitForCallEvent("CALL_INCOMING");
  ASSERT_FALSE(incoming.isNull()) << device.log();
  // The called side sees the device's own account address, including the port that was put into it
  // above.
  EXPECT_EQ(incoming["peeruri"].string, "sip:0912345678@127.0.0.1:" + calledPort);
  Json d = program.dumpUntil(inState("dialing"));
  ASSERT_FALSE(d.isNull()) << program.err();
  EXPECT_EQ(d["phone"]["number"].string, anNumber);

  // The program stays at "dialing" until the other side accepts; only that makes the call
  // "connected".
  ASSERT_TRUE(called.command("accept"));
  ASSERT_FALSE(program.dumpUntil(inState("connected")).isNull()) << program.err();
  program.send("key RETURN");
  d = program.dump();
  EXPECT_EQ(controlText(windowOf(d, 130), 1011), anInPopup);
  ASSERT_TRUE(called.command("hangup"));
  ASSERT_FALSE(program.dumpUntil(inState("idle")).isNull());

  const std::vector<std::string> lines = history();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].rfind("0438251234. gọi đi lúc ", 0), 0u) << lines[0];
}

// A second call while one is up rings on the softphone only; the device's hang-up ends the
// device's call, not the newer one, which then becomes the device's.
TEST_F(SipLine, ASecondCallWaitsUntilTheFirstEnds) {
  Softphone first;
  Softphone second;
  ASSERT_TRUE(startDevice());
  ASSERT_TRUE(startCaller(first, "<sip:0438251234@127.0.0.1>;regint=0", "first"));
  ASSERT_TRUE(startCaller(second, "\"Trần Thị Bích Ngọc\" <sip:0838225678@127.0.0.1>;regint=0", "second"));
  ASSERT_TRUE(first.command("dial", device.uri("0912345678")));
  ASSERT_FALSE(program.dumpUntil(inState("offering")).isNull()) << program.err();
  program.send("answer");
  ASSERT_FALSE(first.waitForCallEvent("CALL_ESTABLISHED").isNull());
  ASSERT_FALSE(program.dumpUntil(inState("connected")).isNull());
  ASSERT_TRUE(second.command("dial", device.uri("0912345678")));
  // Once the second caller hears ringing, its call has reached the device's softphone. Without
  // this wait, the dump below could pass merely because the call had not arrived yet.
  ASSERT_FALSE(second.waitForCallEvent("CALL_RINGING").isNull());
  Json d = program.dump();
  EXPECT_EQ(callState(d), "connected");
  EXPECT_EQ(d["phone"]["number"].string, anNumber);

  program.send("hangup");
  EXPECT_FALSE(first.waitForCallEvent("CALL_CLOSED").isNull()) << device.log();
  // Waits for the number rather than the state, because the number is what tells the second call
  // from the first.
  d = program.dumpUntil([](const Json& d) { return d["phone"]["number"].string == "0838225678"; });
  ASSERT_FALSE(d.isNull()) << program.err();
  EXPECT_EQ(callState(d), "offering");
  EXPECT_EQ(d["phone"]["name"].string, "Trần Thị Bích Ngọc");
  // The second call is never answered on the device, so the log below lists it as missed.
  ASSERT_TRUE(second.command("hangup"));
  EXPECT_FALSE(program.dumpUntil(inState("idle")).isNull());

  const std::vector<std::string> lines = history();
  ASSERT_EQ(lines.size(), 2u) << program.err();
  EXPECT_EQ(lines[0].rfind("0438251234. gọi đến lúc ", 0), 0u) << lines[0];
  EXPECT_EQ(lines[1].rfind("0838225678.(Trần Thị Bích Ngọc) gọi nhỡ lúc ", 0), 0u) << lines[1];
}

// The softphone ends (its calls hung up, its socket closed) in the middle of an answered call.
TEST_F(SipLine, TheSoftphoneGoingAwayMidCallEndsTheCallAndTheLineWaits) {
  Softphone caller;
  ASSERT_TRUE(startDevice());
  ASSERT_TRUE(startCaller(caller, "<sip:0438251234@127.0.0.1>;regint=0", "caller"));
  ASSERT_TRUE(caller.command("dial", device.uri("0912345678")));
  ASSERT_FALSE(program.dumpUntil(inState("offering")).isNull()) << program.err();
  program.send("answer");
  ASSERT_FALSE(program.dumpUntil(inState("connected")).isNull());
  device.stop();
  EXPECT_FALSE(caller.waitForCallEvent("CALL_CLOSED").isNull());
  const Json d = program.dumpUntil(inState("idle"));
  ASSERT_FALSE(d.isNull()) << program.err();
  // The line is "waiting", not "failed": a softphone that went away may come back, so the line
  // keeps trying.
  EXPECT_EQ(backend(d)["state"].string, "waiting");
  const std::vector<std::string> lines = history();
  ASSERT_EQ(lines.size(), 1u) << program.err();
  // The call had been answered, so it is logged as an incoming call although the softphone's end
  // cut it short.
  EXPECT_EQ(lines[0].rfind("0438251234. gọi đến lúc ", 0), 0u) << lines[0];
}

// What no softphone sends: the line ends the call, says why and never hangs.
TEST_F(SipLine, AMalformedFrameOrAClosedSocketEndsTheCallWithAClearMessage) {
  struct Case {
    const char* name;
    std::string sent;  // after the call rings; empty: the socket is closed
    const char* state;
    const char* said;
  };
  // Unreadable input fails the line for good, while a closed socket only makes it wait and try
  // again. "99999999:" is refused on its length alone, without any payload. "4:true," is framed
  // correctly and is valid JSON, but it is not an object.
  const Case cases[] = {
      {"not a length", "12x:", "failed", "sent a frame length that is not a decimal number; the line is closed"},
      {"too long", "99999999:", "failed", "sent a frame longer than 65536 bytes; the line is closed"},
      {"not closed", "2:{}.", "failed", "sent a frame not closed by ','; the line is closed"},
      {"no object", "4:true,", "failed", "sent a frame that is no JSON object; the line is closed"},
      {"closed", "", "waiting", "the softphone closed its control socket; trying again every 2 s"},
  };
  for (const Case& c : cases) {
    // Each case gets a new socket and a new program, since a line that has failed stays closed.
    FakeControlSocket softphone;
    ASSERT_TRUE(softphone.listening());
    LineProgram run;
    ASSERT_TRUE(run.start(dir / "device", {"--line", "sip:" + softphone.address()}, dir / (std::string("err ") + c.name)));
    ASSERT_TRUE(softphone.acceptPeer()) << c.name;
    // The call must be ringing before the bad bytes arrive, so that each case also shows that the
    // fault ends a call in progress.
    ASSERT_TRUE(softphone.sendFrame(incomingEvent("a1", "sip:0438251234@127.0.0.1")));
    ASSERT_FALSE(run.dumpUntil(inState("offering")).isNull()) << c.name << run.err();
    if (c.sent.empty()) {
      softphone.dropPeer();
    } else {
      ASSERT_TRUE(softphone.sendRaw(c.sent));
    }
    const Json d = run.dumpUntil(inState("idle"));
    ASSERT_FALSE(d.isNull()) << c.name;
    EXPECT_EQ(backend(d)["state"].string, c.state) << c.name;
    EXPECT_NE(run.err().find(c.said), std::string::npos) << c.name << ": " << run.err();
    if (c.sent.empty()) {
      // The same address is tried again, and the line is back.
      EXPECT_TRUE(softphone.acceptPeer()) << run.err();
      EXPECT_FALSE(run.dumpUntil([](const Json& d) { return backend(d)["state"].string == "ready"; }).isNull());
    }
    EXPECT_EQ(run.finish(), 1) << c.name;
  }
}

// What a softphone says that no test softphone is made to: a call placed on the softphone
// itself, a withheld number, fields of the wrong type, a dial it refuses.
TEST_F(SipLine, TheDeviceFollowsTheSoftphonesWordAndItsRefusals) {
  FakeControlSocket softphone;
  ASSERT_TRUE(softphone.listening());
  ASSERT_TRUE(startProgramOn(softphone));

  const std::string called = "\"peeruri\":\"sip:0438251234@127.0.0.1:5070\"";
  // The program did not ask for this call, yet it must follow the events from "dialing" through
  // "connected" to "idle" as if it had dialled itself.
  ASSERT_TRUE(softphone.sendFrame(callEvent("CALL_RINGING", "outgoing", "b1", called)));
  Json d = program.dumpUntil(inState("dialing"));
  ASSERT_FALSE(d.isNull()) << program.err();
  EXPECT_EQ(d["phone"]["number"].string, anNumber);
  ASSERT_TRUE(softphone.sendFrame(callEvent("CALL_ESTABLISHED", "outgoing", "b1", called)));
  EXPECT_FALSE(program.dumpUntil(inState("connected")).isNull());
  ASSERT_TRUE(softphone.sendFrame(callEvent("CALL_CLOSED", "outgoing", "b1", called)));
  EXPECT_FALSE(program.dumpUntil(inState("idle")).isNull());

  ASSERT_TRUE(softphone.sendFrame(incomingEvent("c1", "sip:anonymous@anonymous.invalid")));
  d = program.dumpUntil(inState("offering"));
  ASSERT_FALSE(d.isNull());
  EXPECT_EQ(d["phone"]["number"].string, "");
  program.send("key RETURN");
  EXPECT_EQ(controlText(windowOf(program.dump(), 130), 1011), "Không có dữ liệu cho thuê bao này ");
  program.send("hangup");
  // A hang-up goes out as two commands in this order: callfind with the call's id selects the
  // call, then hangup without parameters ends the selected one.
  for (const char* command : {"callfind", "hangup"}) {
    const Json frame = softphone.readFrame();
    EXPECT_EQ(frame["command"].string, command);
    EXPECT_EQ(frame["params"].string, std::string(command) == "callfind" ? "c1" : "");
  }
  // The test has sent neither a response nor CALL_CLOSED, so the device must go idle on its own
  // hang-up.
  EXPECT_FALSE(program.dumpUntil(inState("idle")).isNull());

  // Only the peer fields are unreadable. Type, direction and id are good, so the call still rings,
  // with an empty number and name.
  ASSERT_TRUE(softphone.sendFrame(callEvent("CALL_INCOMING", "incoming", "d1", "\"peeruri\":5,\"peerdisplayname\":[1]")));
  d = program.dumpUntil(inState("offering"));
  ASSERT_FALSE(d.isNull());
  EXPECT_EQ(d["phone"]["number"].string, "");
  EXPECT_EQ(d["phone"]["name"].string, "");
  ASSERT_TRUE(softphone.sendFrame(callEvent("CALL_CLOSED", "incoming", "d1", "\"peeruri\":5")));
  EXPECT_FALSE(program.dumpUntil(inState("idle")).isNull());

  // A number of 60,000 digits, within the frame's bound: the program takes what its number holds.
  const std::string digits(60000, '9');
  // The 60,000 digits and the rest of the event stay below the 65536 bytes that a frame may have.
  ASSERT_TRUE(softphone.sendFrame(incomingEvent("e1", "sip:" + digits + "@127.0.0.1")));
  d = program.dumpUntil(inState("offering"));
  ASSERT_FALSE(d.isNull());
  EXPECT_EQ(d["phone"]["number"].string, digits);
  program.send("key RETURN");  // the popup went down with the last call: this press opens it
  // The phone keeps the full number, while the popup's title shows only its first 81 digits.
  EXPECT_EQ(controlText(windowOf(program.dump(), 130), 1001), "Thông tin thuê bao " + digits.substr(0, 81));
  // The closing event has an empty peeruri, yet the log still shows the digits: the number is kept
  // from when the call came in.
  ASSERT_TRUE(softphone.sendFrame(callEvent("CALL_CLOSED", "incoming", "e1", "\"peeruri\":\"\"")));
  EXPECT_FALSE(program.dumpUntil(inState("idle")).isNull());

  program.send("dial 0838225678");
  const Json dial = softphone.readFrame();
  EXPECT_EQ(dial["command"].string, "dial");
  EXPECT_EQ(dial["params"].string, "0838225678");
  EXPECT_FALSE(program.dumpUntil(inState("dialing")).isNull());
  // The response carries the token read from the dial frame, which ties it to that request. By
  // then the device already shows "dialing", so the refusal has to take it back to "idle".
  ASSERT_TRUE(softphone.sendFrame("{\"response\":true,\"ok\":false,\"data\":\"invalid URI\",\"token\":\"" +
                                  dial["token"].string + "\"}"));
  d = program.dumpUntil(inState("idle"));
  ASSERT_FALSE(d.isNull());
  // A refused dial ends only the call; the line itself stays ready for the next one.
  EXPECT_EQ(backend(d)["state"].string, "ready");
  EXPECT_NE(program.err().find("the softphone did not dial: invalid URI"), std::string::npos) << program.err();

  // The withheld and unreadable numbers are not listed (no number of 6 characters).
  const std::vector<std::string> lines = history();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].rfind("0438251234. gọi đi lúc ", 0), 0u) << lines[0];
  EXPECT_EQ(lines[1].rfind(digits.substr(0, 100), 0), 0u) << lines[1].substr(0, 100);
  // The refused dial was still a call made from the device, so it is listed as outgoing.
  EXPECT_EQ(lines[2].rfind("0838225678. gọi đi lúc ", 0), 0u) << lines[2];
}

TEST_F(SipLine, TheLineTakesOnlyAControlSocketOnThisMachineAndSaysWhenNoneListens) {
  struct Refused {
    const char* line;
    const char* said;
  };
  // The first two are well formed but lie on other machines, and the message names the loopback
  // address of the same family. The rest are malformed: a host name instead of an address, no
  // port, port 0, 65536, which is one above the highest port, and a port with a letter after it.
  const Refused refused[] = {
      {"sip:192.0.2.1:4444", "must be on this machine (127.0.0.1)"},
      {"sip:[2001:db8::1]:4444", "must be on this machine ([::1])"},
      {"sip:localhost:4444", "give the control socket as HOST:PORT"},
      {"sip:127.0.0.1", "give the control socket as HOST:PORT"},
      {"sip:127.0.0.1:0", "give the control socket as HOST:PORT"},
      {"sip:127.0.0.1:65536", "give the control socket as HOST:PORT"},
      {"sip:127.0.0.1:44x", "give the control socket as HOST:PORT"},
  };
  for (const Refused& r : refused) {
    LineProgram run;
    ASSERT_TRUE(run.start(dir / "device", {"--line", r.line}, dir / (std::string("err ") + r.line)));
    // A refused value ends the program at the start with exit code 2, before any line is opened.
    EXPECT_EQ(run.finish(), 2) << r.line;
    EXPECT_NE(run.err().find(r.said), std::string::npos) << r.line << ": " << run.err();
  }

  // Nothing listens yet: the line waits, says so once, and connects when the socket comes.
  FakeControlSocket placeholder;
  // The placeholder only finds a port that is free at this moment. Once it is closed, a connection
  // to that port is refused, which is the state that the line must report.
  const int port = placeholder.port();
  placeholder.stopListening();
  LineProgram run;
  const std::string address = "127.0.0.1:" + std::to_string(port);
  ASSERT_TRUE(run.start(dir / "device", {"--line", "sip:" + address}, dir / "err waiting"));
  const Json d = run.dump();
  EXPECT_EQ(backend(d)["state"].string, "waiting");
  EXPECT_NE(backend(d)["detail"].string.find("no softphone control socket at " + address), std::string::npos);
  EXPECT_NE(run.err().find("no softphone control socket at " + address + " (Connection refused)"), std::string::npos)
      << run.err();
  // Listens on the very port that the program has been trying. The line's own message speaks of a
  // try every 2 s, so several fall within the 10 s that acceptPeer waits.
  FakeControlSocket softphone(port);
  ASSERT_TRUE(softphone.listening());
  EXPECT_TRUE(softphone.acceptPeer()) << run.err();
  EXPECT_FALSE(run.dumpUntil([](const Json& d) { return backend(d)["state"].string == "ready"; }).isNull());
}

}  // namespace
}  // namespace linetest
