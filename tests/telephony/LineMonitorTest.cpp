/*
 * Checks how LineMonitor opens a telephony line, turns line events into commands to the main
 * window, and captures the caller's number and the phone's call window. Its state is static:
 * makeMonitor constructs an object that resets it and is then destroyed, and the tests go on
 * through static calls. Failures are arranged with telephony::configure before start or stop runs.
 * Events arrive in two ways, either queued by the simulated phone and handed over by
 * deliverLineEvents, or passed straight to onLineEvent when a test needs an exact order. Start and
 * stop report failures by message boxes, which expectBoxes compares in order.
 */
#include "telephony/LineMonitor.h"

#include <deque>
#include <string>
#include <vector>

#include "TelephonyDevice.h"
#include "device/winuser.h"
#include "platform/PhoneSettings.h"
#include "platform/SystemWindows.h"
#include "platform/Telephony.h"

namespace telephony = platform::telephony;

namespace {

using Config = telephony::TelephonyConfig;
using Device = telephony::LineDeviceConfig;

// Each box is given as text, title and buttons. closeLine1 belongs to a failing close of the line,
// closeLine2 to a failing shutdown after it.
const ExpectedBox initTapiReturn{u"INITTAPI RETURN", u"ERROR", MB_OK};
const ExpectedBox closeLine1{u"CLOSELINE1", u"error", MB_OK};
const ExpectedBox closeLine2{u"CLOSELINE2", u"error", MB_OK};

class LineMonitorTest : public TelephonyDevice {
 protected:
  // The object lives just for this statement; its constructor stores the arguments and clears what
  // the previous monitor had captured.
  void makeMonitor(LPCWSTR caption = u"Phone - Incoming...") { LineMonitor made(mainWindow, instance, caption); }

  // The configuration must be in place before start, which meets the configured failures on its
  // way.
  int startWith(const Config& config) {
    telephony::configure(config);
    makeMonitor();
    return LineMonitor::start();
  }

  // A window created later lies in front of the earlier ones, which the caption search depends on.
  HWND windowTitled(const std::u16string& title) {
    platform::SystemWindowParams params;
    params.className = "test";
    params.title = title;
    return platform::createSystemWindow(std::move(params));
  }
};

TEST_F(LineMonitorTest, StartOpensOneMonitoringLineAndStopClosesIt) {
  EXPECT_EQ(startWith(Config{}), 1);
  EXPECT_EQ(telephony::openLineCount(), 1);
  EXPECT_EQ(LineMonitor::lineDevice(), 0);
  EXPECT_EQ(LineMonitor::stop(), 1);
  EXPECT_EQ(telephony::openLineCount(), 0);
  expectBoxes({});
}

TEST_F(LineMonitorTest, EveryFailureOfStartShowsItsBoxes) {
  Config noDevice;
  noDevice.devices.clear();
  Config initFails;
  initFails.initializeError = LINEERR_OPERATIONFAILED;
  Config firstNegotiationFails;
  firstNegotiationFails.devices = {Device{.failNegotiation = true}, Device{}};
  Config firstCapabilitiesFail;
  firstCapabilitiesFail.devices = {Device{.failCapabilities = true}, Device{}};
  Config noVoice;
  noVoice.devices = {Device{.interactiveVoice = false}, Device{.interactiveVoice = false, .failCapabilities = true}};
  Config openFails;
  openFails.failOpen = true;
  Config statusFails;
  statusFails.failStatusMessages = true;
  // Copied from statusFails, so the earlier failure stays switched on; the next configuration adds
  // a third in the same way.
  Config statusAndCloseFail = statusFails;
  statusAndCloseFail.failClose = true;
  Config statusCloseAndShutdownFail = statusAndCloseFail;
  statusCloseAndShutdownFail.failShutdown = true;
  Config reinitBriefly;
  reinitBriefly.reinitCalls = 3;

  // A device that fails negotiation or capabilities costs one box and is passed over, so start
  // still succeeds on device 1. A device without voice is passed over silently. When setting the
  // status messages fails, start undoes the open: if the close fails as well, it still shuts down,
  // which leaves no line open, and only a failing shutdown leaves one.
  const struct {
    const char* name;
    Config config;
    int started;
    int openLines;
    std::vector<ExpectedBox> boxes;
  } cases[] = {
      {"no device", noDevice, 0, 0, {{u"INITTAPI", u"ERROR", MB_OK}, initTapiReturn}},
      {"initialisation fails", initFails, 0, 0, {initTapiReturn}},
      {"negotiation fails on device 0", firstNegotiationFails, 1, 1, {{u"SELECTLINE", u"ERROR", MB_OK}}},
      {"capabilities fail on device 0", firstCapabilitiesFail, 1, 1, {{u"lineNegotiateAPIVersion", u"ERROR", MB_OK}}},
      {"no interactive voice", noVoice, 0, 0, {{u"lineNegotiateAPIVersion", u"ERROR", MB_OK}}},
      {"open fails", openFails, 0, 0, {{u"LINEOPEN RETURN", u"ERROR", MB_OK}}},
      {"status messages fail", statusFails, 0, 0, {{u"LINESETSTATUSMESSAGE", u"ERROR", MB_OK}}},
      {"status messages and close fail", statusAndCloseFail, 0, 0,
       {{u"LINESETSTATUSMESSAGE", u"ERROR", MB_OK}, closeLine1}},
      {"initialisation re-initialising briefly", reinitBriefly, 1, 1, {}},
      // Last: its line stays open.
      {"status messages, close and shutdown fail", statusCloseAndShutdownFail, 0, 1,
       {{u"LINESETSTATUSMESSAGE", u"ERROR", MB_OK}, closeLine1, closeLine2}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(startWith(c.config), c.started);
    EXPECT_EQ(telephony::openLineCount(), c.openLines);
    expectBoxes(c.boxes);
    // The working configuration comes back first so that stop can release whatever the case left
    // open. After a failed start, stop shows a box of its own, so the log is emptied before the
    // next case.
    telephony::configure(Config{});
    LineMonitor::stop();
    platform::model::takeMessageBoxLog();
  }
}

TEST_F(LineMonitorTest, StopReportsTheFailingStep) {
  Config closeFails;
  closeFails.failClose = true;
  Config shutdownFails;
  shutdownFails.failShutdown = true;
  // stop gives up at the first failure. A failing close means no shutdown and a line still open; a
  // failing shutdown comes after the close, so no line is left.
  const struct {
    const char* name;
    Config config;
    std::vector<ExpectedBox> boxes;
    int openLines;
  } cases[] = {
      {"close fails: no shutdown", closeFails, {closeLine1}, 1},
      {"shutdown fails", shutdownFails, {closeLine2}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(startWith(Config{}), 1);
    // Changed only after a successful start, so the failure falls in stop.
    telephony::configure(c.config);
    EXPECT_EQ(LineMonitor::stop(), 0);
    expectBoxes(c.boxes);
    EXPECT_EQ(telephony::openLineCount(), c.openLines);
    telephony::configure(Config{});
    // With the failure removed, a second stop releases what the first one left.
    LineMonitor::stop();
    platform::model::takeMessageBoxLog();
  }
}

// Finding no voice device shows no box, so the return value 0 is the only sign of it. There is
// then no open line, and stop fails at its first step.
TEST_F(LineMonitorTest, StopAfterAFailedStartFailsItsClose) {
  Config noVoice;
  noVoice.devices = {Device{.interactiveVoice = false}};
  EXPECT_EQ(startWith(noVoice), 0);
  expectBoxes({});
  EXPECT_EQ(LineMonitor::stop(), 0);
  expectBoxes({closeLine1});
}

// Devices 0 and 2 offer voice. The search does not end at the first match, and the later one
// replaces it, so the result is 2.
TEST_F(LineMonitorTest, TheLastVoiceDeviceIsChosen) {
  Config config;
  config.devices = {Device{}, Device{.interactiveVoice = false}, Device{}, Device{.interactiveVoice = false}};
  EXPECT_EQ(startWith(config), 1);
  EXPECT_EQ(LineMonitor::lineDevice(), 2);
}

TEST_F(LineMonitorTest, LargeAnswersAreReadAfterGrowingTheBuffer) {
  Config config;
  // The extra bytes enlarge the capabilities here and the call information below. If an oversized
  // answer were given up on, no voice device would be found in the first case and no number
  // captured in the second.
  config.devices = {Device{.extraCapabilityBytes = 5000}};
  config.extraCallInfoBytes = 6000;
  ASSERT_EQ(startWith(config), 1);
  EXPECT_EQ(LineMonitor::lineDevice(), 0);
  ASSERT_EQ(telephony::ring(u"0438251234"), "");
  deliverLineEvents();
  EXPECT_EQ(std::u16string(LineMonitor::callerNumber()), u"0438251234");
  expectBoxes({});
}

TEST_F(LineMonitorTest, TheRetryPromptComesAfterFiveSecondsOfReinitialisation) {
  // The buttons work against habit: Cancel keeps trying and OK gives up.
  const ExpectedBox prompt{u"cannot init tapi.dll.quit other programs", u"ERROR", MB_OKCANCEL, true};
  Config briefly;
  briefly.reinitForMs = 4000;
  Config longer;
  longer.reinitForMs = 5500;
  Config forever;
  forever.reinitForever = true;
  // With 4000 ms the library is ready before the five-second limit. With 5500 ms the prompt comes
  // once, and the retry succeeds after about another 500 ms. When it never becomes ready, the
  // first Cancel buys another five seconds and the second prompt is ended by OK.
  const struct {
    const char* name;
    Config config;
    std::deque<int> answers;
    int started;
    std::vector<ExpectedBox> boxes;
  } cases[] = {
      {"within five seconds: no prompt", briefly, {}, 1, {}},
      {"Cancel retries for another five seconds", longer, {IDCANCEL}, 1, {prompt}},
      {"OK gives up", forever, {IDCANCEL, IDOK}, 0, {prompt, prompt, initTapiReturn}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    boxes.answers = c.answers;
    EXPECT_EQ(startWith(c.config), c.started);
    expectBoxes(c.boxes);
    // The return value of start serves as the line count too: one line when it succeeds, none when
    // it gives up.
    EXPECT_EQ(telephony::openLineCount(), c.started);
    telephony::configure(Config{});
    LineMonitor::stop();
    platform::model::takeMessageBoxLog();
  }
}

// The event rules: each case runs its events (device: the current call) on a fresh monitor
// and looks at the commands sent and the number captured.
TEST_F(LineMonitorTest, EventRules) {
  struct Event {
    DWORD message;
    DWORD_PTR param1;
  };
  constexpr Event newCall{LINE_APPNEWCALL, 0};
  constexpr Event offering{LINE_CALLSTATE, LINECALLSTATE_OFFERING};
  constexpr Event dialing{LINE_CALLSTATE, LINECALLSTATE_DIALING};
  constexpr Event connected{LINE_CALLSTATE, LINECALLSTATE_CONNECTED};
  constexpr Event disconnected{LINE_CALLSTATE, LINECALLSTATE_DISCONNECTED};
  constexpr Event idle{LINE_CALLSTATE, LINECALLSTATE_IDLE};
  constexpr Event callerId{LINE_CALLINFO, LINECALLINFOSTATE_CALLERID};
  constexpr Event mediaMode{LINE_CALLINFO, LINECALLINFOSTATE_MEDIAMODE};
  constexpr Event both{LINE_CALLINFO, LINECALLINFOSTATE_CALLERID | LINECALLINFOSTATE_MEDIAMODE};
  constexpr Event calledId{LINE_CALLINFO, LINECALLINFOSTATE_CALLEDID};
  constexpr Event reply{LINE_REPLY, LINECALLINFOSTATE_CALLERID};

  // LINE_APPNEWCALL sends CallStarted and a disconnect sends CallEnded. A media mode change counts
  // as an outgoing call only if no caller ID has been seen since the call began. The change flags
  // are compared as a whole, so caller ID and media mode reported together match neither rule.
  // Offering or dialing supplies the call handle and idle takes it away; a caller ID without a
  // handle yields an empty number.
  const struct {
    const char* name;
    bool incoming;
    std::vector<Event> events;
    std::vector<WORD> commands;
    std::u16string number;
  } cases[] = {
      {"incoming call", true, {newCall, offering, callerId, connected, disconnected, idle}, {CallStarted, CallEnded},
       u"0438251234"},
      {"outgoing call", false, {newCall, dialing, mediaMode, connected, disconnected, idle},
       {CallStarted, OutgoingCall, CallEnded}, u"0838225678"},
      {"several changes at once do nothing", true, {offering, both}, {}, u""},
      {"media mode after the caller id is ignored", true, {offering, callerId, mediaMode}, {}, u"0438251234"},
      {"media mode first, then the caller id replaces the number", true, {offering, mediaMode, callerId},
       {OutgoingCall}, u"0438251234"},
      {"the end of a call clears the caller id seen", true, {offering, callerId, disconnected, mediaMode},
       {CallEnded, OutgoingCall}, u""},
      {"no handle before the call is offered", true, {callerId}, {}, u""},
      {"an idle call has no handle", true, {offering, idle, callerId}, {}, u""},
      {"other changes and messages do nothing", true, {offering, calledId, reply}, {}, u""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Ends the call of the previous case, so that the new one can be set up.
    telephony::hangup();
    ASSERT_EQ(c.incoming ? telephony::ring(u"0438251234") : telephony::dial(u"0838225678"), "");
    const DWORD call = telephony::currentCallHandle();
    // start is not called, so the monitor sees just the events listed in the case. The new object
    // also drops the number captured in the previous case.
    makeMonitor();
    commands.clear();
    // The arguments follow the TAPI line callback: device, message, callback instance, then three
    // parameters, of which the cases vary the first.
    for (const Event& e : c.events) LineMonitor::onLineEvent(call, e.message, 1, e.param1, 0, 0);
    EXPECT_EQ(commands, c.commands);
    EXPECT_EQ(std::u16string(LineMonitor::callerNumber()), c.number);
  }
}

TEST_F(LineMonitorTest, TheNumberOfTheLastCallStaysWhenANewOneBringsNone) {
  ASSERT_EQ(startWith(Config{}), 1);
  ASSERT_EQ(telephony::ring(u"0438251234"), "");
  ASSERT_EQ(telephony::hangup(), "");
  deliverLineEvents();
  EXPECT_EQ(commands, (std::vector<WORD>{CallStarted, CallEnded}));
  // A new call alone does not touch the number; it takes a caller ID or media mode change to
  // replace it.
  telephony::queueLineEvent({0, LINE_APPNEWCALL, 0, 0, 0});
  deliverLineEvents();
  EXPECT_EQ(std::u16string(LineMonitor::callerNumber()), u"0438251234");
}

// Each caller-ID report replaces the last call's number: with no number, or when the call's
// information cannot be read, by an empty one; a long one by its first 81 units.
TEST_F(LineMonitorTest, ACallerIdReportReplacesTheLastNumber) {
  // 100 units, of which the capture keeps the first 81.
  const std::u16string longNumber = u"0" + std::u16string(99, u'9');
  const struct {
    const char* name;
    std::u16string number;
    bool callIdleFirst;  // the call's handle is cleared before its caller ID comes
    std::u16string captured;
  } cases[] = {
      {"a number", u"0838225678", false, u"0838225678"},
      {"no number", u"", false, u""},
      {"the information cannot be read", u"0838225678", true, u""},
      {"a number longer than the capture", longNumber, false, longNumber.substr(0, 81)},
  };
  ASSERT_EQ(startWith(Config{}), 1);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each round first captures a known number, so an empty result below proves a replacement and
    // not just a field that was never filled.
    ASSERT_EQ(telephony::ring(u"0438251234"), "");
    deliverLineEvents();
    ASSERT_EQ(std::u16string(LineMonitor::callerNumber()), u"0438251234");
    ASSERT_EQ(telephony::hangup(), "");
    deliverLineEvents();
    ASSERT_EQ(telephony::ring(c.number), "");
    const DWORD call = telephony::currentCallHandle();
    // These events go straight to the monitor before the queued ones of the second ring are
    // delivered. Offering gives it the call's handle, and the optional idle takes the handle away
    // again, so the information can no longer be read.
    LineMonitor::onLineEvent(call, LINE_CALLSTATE, 1, LINECALLSTATE_OFFERING, 0, 0);
    if (c.callIdleFirst) LineMonitor::onLineEvent(call, LINE_CALLSTATE, 1, LINECALLSTATE_IDLE, 0, 0);
    LineMonitor::onLineEvent(call, LINE_CALLINFO, 1, LINECALLINFOSTATE_CALLERID, 0, 0);
    EXPECT_EQ(std::u16string(LineMonitor::callerNumber()), c.captured);
    ASSERT_EQ(telephony::hangup(), "");
    // Takes the remaining events of this call off the queue, so that they do not run into the next
    // round.
    deliverLineEvents();
  }
}

TEST_F(LineMonitorTest, AnswerAndDropActOnTheCurrentCall) {
  ASSERT_EQ(startWith(Config{}), 1);
  ASSERT_EQ(telephony::ring(u"0438251234"), "");
  deliverLineEvents();
  EXPECT_EQ(LineMonitor::answerCall(), 0);
  EXPECT_EQ(telephony::callState(), telephony::CallState::connected);
  EXPECT_EQ(LineMonitor::dropCall(), 0);
  deliverLineEvents();
  EXPECT_EQ(telephony::callState(), telephony::CallState::idle);
  // A result of 0 is therefore no proof that a call was answered; the call state has to be checked
  // for that.
  EXPECT_EQ(LineMonitor::answerCall(), 0) << "no call: the failure is not looked at";
}

TEST_F(LineMonitorTest, TheCallWindowIsTheFirstTitleHoldingTheCaption) {
  // Gives the phone's own call window a title that contains none of the nonempty captions below,
  // so that it cannot be the match.
  platform::phone::setCallWindowTitle(u"#");
  const std::u16string caption40 = u"Cuộc gọi đến từ mạng di động - 0123456789";
  // With 41 units, 12 are dropped from the search. The first case's title holds just the leading
  // 29, so a search for the whole caption would find nothing.
  ASSERT_EQ(caption40.size(), 41u);
  const std::u16string first29 = caption40.substr(0, 29);
  const struct {
    const char* name;
    std::u16string caption;
    std::vector<std::u16string> titles;  // created in this order: the last is in front
    int expected;                        // index into titles, -1 for none
  } cases[] = {
      {"a long caption is searched as its first 29 units", caption40, {u"x", u"<" + first29 + u">"}, 1},
      {"the caption is looked for anywhere in the title", u"Incoming", {u"Phone - Incoming...", u"Today"}, 0},
      {"case counts", u"incoming", {u"Phone - Incoming..."}, -1},
      {"the window in front wins", u"Phone", {u"Phone - Incoming...", u"Phone - Talking"}, 1},
      {"an empty caption matches the window in front", u"", {u"one", u"two"}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The ring comes before the test's windows are created, so the phone's window lies behind
    // them. That matters for the empty caption, which matches whatever is in front.
    ASSERT_EQ(telephony::ring(u"0438251234"), "");
    std::vector<HWND> windows;
    for (const auto& title : c.titles) windows.push_back(windowTitled(title));
    makeMonitor(c.caption.c_str());
    // Offering has to come first, as it gives the monitor the call's handle that the caller ID
    // event needs.
    LineMonitor::onLineEvent(telephony::currentCallHandle(), LINE_CALLSTATE, 1, LINECALLSTATE_OFFERING, 0, 0);
    LineMonitor::onLineEvent(telephony::currentCallHandle(), LINE_CALLINFO, 1, LINECALLINFOSTATE_CALLERID, 0, 0);
    // A null result also shows that the window found in the round before is not carried over.
    if (c.expected < 0)
      EXPECT_EQ(LineMonitor::callWindow(), nullptr);
    else
      EXPECT_EQ(LineMonitor::callWindow(), windows[static_cast<std::size_t>(c.expected)]);
    telephony::hangup();
    deliverLineEvents();
    // Removed before the next round, as a leftover title such as "Phone - Incoming..." could match
    // its caption.
    for (HWND w : windows) DestroyWindow(w);
  }
}

TEST_F(LineMonitorTest, ThePhonesWindowIsFoundAndKeptAfterTheCall) {
  ASSERT_EQ(startWith(Config{}), 1);
  ASSERT_EQ(telephony::ring(u"0438251234"), "");
  deliverLineEvents();
  const HWND phoneWindow = telephony::callWindow();
  ASSERT_NE(phoneWindow, nullptr);
  EXPECT_EQ(LineMonitor::callWindow(), phoneWindow);
  ASSERT_EQ(telephony::hangup(), "");
  deliverLineEvents();
  // A window handle here therefore does not mean that a call is up.
  EXPECT_EQ(LineMonitor::callWindow(), phoneWindow) << "never cleared";
}

}  // namespace
