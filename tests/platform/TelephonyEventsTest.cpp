/*
 * Plays the phone network against a program that listens through TAPI, and checks the line events
 * it receives, their order and the resulting call state. Actions such as ring, dial, answer and
 * hangup change the state at once but queue their events. Callbacks run when a message loop pumps,
 * be it deliverEvents, a message box or a modal dialog. The tests therefore act, pump, and then
 * compare `events`, or use onEvent to look at the moment a callback runs.
 */
#include <string>
#include <vector>

#include "TelephonyTestDevice.h"
#include "device/tapi.h"
#include "device/winbase.h"
#include "device/winuser.h"
#include "platform/DialogTemplate.h"
#include "platform/Input.h"
#include "platform/Model.h"
#include "platform/Script.h"
#include "platform/Telephony.h"

namespace telephony = platform::telephony;

namespace {

// Opens a monitoring line before the test body runs. Its events carry instance 1, which the tests
// use to tell it from lines they open themselves.
class TelephonyEvents : public TelephonyTestDevice {
 protected:
  void SetUp() override {
    TelephonyTestDevice::SetUp();
    ASSERT_TRUE(openMonitorLine());
  }
};

// Gives the called or the calling number of a call, u"" if there is none and u"<failed>" if the
// query is refused, so the last two cases stay distinct.
std::u16string callerIdOf(HCALL call, bool called) {
  std::vector<BYTE> buffer(1328, 0);
  auto* info = reinterpret_cast<LINECALLINFO*>(buffer.data());
  // TAPI reads the room available from dwTotalSize, so it has to be set before the call.
  info->dwTotalSize = 1328;
  if (lineGetCallInfo(call, info) != 0) return u"<failed>";
  const DWORD size = called ? info->dwCalledIDSize : info->dwCallerIDSize;
  const DWORD offset = called ? info->dwCalledIDOffset : info->dwCallerIDOffset;
  // Also guards the subtraction below, which would wrap around for a size of 0.
  if (size < 2) return {};
  // The offset counts bytes from the start of the structure, and the size is in bytes with the
  // terminator included. Ten digits take 22 bytes: 22 / 2 - 1 = 10 characters.
  return std::u16string(reinterpret_cast<const char16_t*>(buffer.data() + offset), size / 2 - 1);
}

}  // namespace

TEST_F(TelephonyEvents, RingAnswerHangupReportTheIncomingCall) {
  ASSERT_EQ(telephony::ring(u"0437654321"), "");
  EXPECT_TRUE(events.empty()) << "events wait for a loop to pump";
  deliverEvents();
  const HCALL call = telephony::currentCallHandle();
  ASSERT_NE(call, 0u);
  // The new-call event comes first and is addressed to the line; it hands over the call handle
  // that the next two events are addressed to. After the message come the instance and three
  // parameters.
  const std::vector<ReceivedEvent> ringing = {
      {line, LINE_APPNEWCALL, 1, 0, call, LINECALLPRIVILEGE_MONITOR},
      {call, LINE_CALLSTATE, 1, LINECALLSTATE_OFFERING, 0, 0},
      {call, LINE_CALLINFO, 1, LINECALLINFOSTATE_CALLERID, 0, 0},
  };
  EXPECT_EQ(events, ringing);
  EXPECT_EQ(callerIdOf(call, false), u"0437654321");
  EXPECT_EQ(telephony::callState(), telephony::CallState::offering);

  events.clear();
  ASSERT_EQ(telephony::answer(), "");
  deliverEvents();
  EXPECT_EQ(events, (std::vector<ReceivedEvent>{{call, LINE_CALLSTATE, 1, LINECALLSTATE_CONNECTED, 0, 0}}));

  events.clear();
  ASSERT_EQ(telephony::hangup(), "");
  deliverEvents();
  // Disconnected must be reported before idle, because the handle is of no use once the call is
  // idle.
  const std::vector<ReceivedEvent> ending = {
      {call, LINE_CALLSTATE, 1, LINECALLSTATE_DISCONNECTED, LINEDISCONNECTMODE_NORMAL, 0},
      {call, LINE_CALLSTATE, 1, LINECALLSTATE_IDLE, 0, 0},
  };
  EXPECT_EQ(events, ending);
  EXPECT_EQ(telephony::callState(), telephony::CallState::idle);
  EXPECT_EQ(telephony::currentCallHandle(), 0u);
  // The number outlasts the call, while the current handle drops to 0.
  EXPECT_EQ(telephony::currentNumber(), u"0437654321");
  EXPECT_EQ(callerIdOf(call, false), u"<failed>") << "an idle call has no information";
}

TEST_F(TelephonyEvents, DialReportsDialingAndTheCalledNumber) {
  ASSERT_EQ(telephony::dial(u"0912345678"), "");
  deliverEvents();
  const HCALL call = telephony::currentCallHandle();
  const std::vector<ReceivedEvent> dialling = {
      {line, LINE_APPNEWCALL, 1, 0, call, LINECALLPRIVILEGE_MONITOR},
      {call, LINE_CALLSTATE, 1, LINECALLSTATE_DIALING, 0, 0},
      {call, LINE_CALLINFO, 1, LINECALLINFOSTATE_MEDIAMODE, 0, 0},
  };
  EXPECT_EQ(events, dialling);
  EXPECT_EQ(callerIdOf(call, true), u"0912345678");
  // An empty result and not u"<failed>": the query works, but an outgoing call has no caller
  // number.
  EXPECT_EQ(callerIdOf(call, false), u"");
}

TEST_F(TelephonyEvents, TheNetworkRefusesWhatCannotHappen) {
  EXPECT_NE(telephony::answer(), "");
  EXPECT_NE(telephony::hangup(), "");
  // No events are pumped in this test, so the refusals below rest on the state that ring and
  // answer set immediately.
  ASSERT_EQ(telephony::ring(u"0437654321"), "");
  EXPECT_NE(telephony::ring(u"0437000000"), "");
  EXPECT_NE(telephony::dial(u"0437000000"), "");
  ASSERT_EQ(telephony::answer(), "");
  EXPECT_NE(telephony::answer(), "");
}

TEST_F(TelephonyEvents, TheProgramAnswersAndDropsTheCall) {
  ASSERT_EQ(telephony::ring(u"0437654321"), "");
  deliverEvents();
  const HCALL call = telephony::currentCallHandle();
  // A handle that belongs to no call is rejected and leaves the ringing call as it was.
  EXPECT_EQ(lineAnswer(call + 1, nullptr, 0), LINEERR_INVALCALLHANDLE);
  events.clear();
  // A positive result is a request id, not a final outcome. The LINE_REPLY below repeats it in its
  // first parameter, after the state change and with device 0.
  const LONG request = lineAnswer(call, nullptr, 0);
  EXPECT_GT(request, 0);
  deliverEvents();
  EXPECT_EQ(telephony::callState(), telephony::CallState::connected);
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0], (ReceivedEvent{call, LINE_CALLSTATE, 1, LINECALLSTATE_CONNECTED, 0, 0}));
  EXPECT_EQ(events[1], (ReceivedEvent{0, LINE_REPLY, 1, static_cast<DWORD_PTR>(request), 0, 0}));
  // The handle is still good but the call is already connected, hence a state error. After
  // lineDrop the same handle is itself invalid, even before events are pumped.
  EXPECT_EQ(lineAnswer(call, nullptr, 0), LINEERR_INVALCALLSTATE);

  EXPECT_GT(lineDrop(call, nullptr, 0), 0);
  EXPECT_EQ(telephony::callState(), telephony::CallState::idle);
  EXPECT_EQ(lineDrop(call, nullptr, 0), LINEERR_INVALCALLHANDLE);
}

TEST_F(TelephonyEvents, OnlyMonitoringLinesOnVoiceDevicesHearCalls) {
  // Opened with instance 2 and no monitoring privilege. Were it to hear the call, there would be
  // more than three events and some would carry 2.
  HLINE quiet = 0;
  ASSERT_EQ(lineOpen(app, 0, &quiet, 0x00020000, 0, 2, LINECALLPRIVILEGE_NONE, LINEMEDIAMODE_INTERACTIVEVOICE, nullptr),
            0);
  ASSERT_EQ(telephony::ring(u"0437654321"), "");
  deliverEvents();
  ASSERT_EQ(events.size(), 3u);
  for (const ReceivedEvent& e : events) EXPECT_EQ(e.instance, 1u) << "only the monitoring line's instance";

  // With the monitoring line closed and the quiet one still open, the hangup reaches nobody.
  ASSERT_EQ(lineClose(line), 0);
  events.clear();
  ASSERT_EQ(telephony::hangup(), "");
  deliverEvents();
  EXPECT_TRUE(events.empty());
}

TEST_F(TelephonyEvents, ALineOnADeviceWithoutVoiceHearsNoCalls) {
  telephony::TelephonyConfig config;
  config.devices = {telephony::LineDeviceConfig{}, telephony::LineDeviceConfig{}};
  // The second line asks for the monitoring privilege, so the missing voice support is what keeps
  // it silent. Its events would show instance 3.
  config.devices[1].interactiveVoice = false;
  telephony::configure(config);
  HLINE data = 0;
  ASSERT_EQ(lineOpen(app, 1, &data, 0x00020000, 0, 3, LINECALLPRIVILEGE_MONITOR, LINEMEDIAMODE_INTERACTIVEVOICE, nullptr),
            0);
  ASSERT_EQ(telephony::ring(u"0437654321"), "");
  deliverEvents();
  ASSERT_EQ(events.size(), 3u);
  for (const ReceivedEvent& e : events) EXPECT_EQ(e.instance, 1u);
}

TEST_F(TelephonyEvents, TestEventsArriveAfterThoseQueuedWithTheirParameters) {
  ASSERT_EQ(telephony::ring(u"0437654321"), "");
  const HCALL call = telephony::currentCallHandle();
  // ring has already queued three events, so this one lands at index 3. No instance is given here;
  // it arrives with that of the monitoring line.
  telephony::queueLineEvent({call, LINE_CALLINFO, LINECALLINFOSTATE_CALLERID | LINECALLINFOSTATE_MEDIAMODE, 7, 9});
  deliverEvents();
  ASSERT_EQ(events.size(), 4u);
  EXPECT_EQ(events[3], (ReceivedEvent{call, LINE_CALLINFO, 1,
                                      LINECALLINFOSTATE_CALLERID | LINECALLINFOSTATE_MEDIAMODE, 7, 9}));
}

TEST_F(TelephonyEvents, CallbacksRunInsideAMessageBoxLoop) {
  ASSERT_EQ(telephony::ring(u"0437654321"), "");
  // Starts at -1 so that a callback that never ran differs from one that saw no box.
  int boxesUpInCallback = -1;
  onEvent = [&](const ReceivedEvent& e) {
    // LINE_CALLINFO is the last of the three ringing events. Waiting for it lets the others
    // through before the box is closed.
    if (e.message != LINE_CALLINFO) return;
    boxesUpInCallback = static_cast<int>(platform::model::messageBoxes().size());
    // Answers the box from inside its own loop; this is what makes MessageBox return IDCANCEL.
    EXPECT_EQ(platform::input::answer(IDCANCEL), "");
  };
  EXPECT_EQ(MessageBox(nullptr, u"waiting", u"test", MB_OKCANCEL), IDCANCEL);
  EXPECT_EQ(boxesUpInCallback, 1);
  EXPECT_EQ(events.size(), 3u);
}

TEST_F(TelephonyEvents, CallbacksRunInsideAModalDialogLoopAndMayEndIt) {
  platform::DialogTemplate description;
  description.style = WS_POPUP | WS_VISIBLE;
  description.cx = 100;
  description.cy = 80;
  description.title = platform::TemplateName::named(u"modal");
  const std::vector<BYTE> bytes = platform::writeDialogTemplate(description);
  // Static because the procedure must convert to a plain function pointer, which a lambda with
  // captures cannot do.
  static HWND dialog = nullptr;
  auto procedure = [](HWND hwnd, UINT msg, WPARAM, LPARAM) -> INT_PTR {
    if (msg == WM_INITDIALOG) {
      dialog = hwnd;
      // Rings during initialisation, so the events are queued for the dialog's own loop to
      // deliver.
      EXPECT_EQ(telephony::ring(u"0437654321"), "");
    }
    return FALSE;
  };
  bool modalInCallback = false;
  onEvent = [&](const ReceivedEvent& e) {
    if (e.message != LINE_CALLINFO) return;
    // The view is empty if the dialog is not found, so modalInCallback also proves that the dialog
    // exists at this point.
    std::optional<platform::WindowView> view = platform::model::window(dialog);
    modalInCallback = view && view->modal;
    // 42 has no meaning of its own; it shows that DialogBoxIndirectParam returns the value given
    // by the callback.
    EndDialog(dialog, 42);
  };
  EXPECT_EQ(DialogBoxIndirectParam(nullptr, reinterpret_cast<LPCDLGTEMPLATE>(bytes.data()), nullptr, procedure, 0), 42);
  EXPECT_TRUE(modalInCallback);
  EXPECT_EQ(events.size(), 3u);
}

TEST_F(TelephonyEvents, ThePhonesCallWindowLivesWhileTheCallRingsOrIsUp) {
  const platform::ScriptCommand* title = platform::findScriptCommand("phone-title");
  ASSERT_NE(title, nullptr);
  // An empty title is refused. Setting a proper one does not create the window yet; the ring does.
  EXPECT_NE((*title)(""), "");
  EXPECT_EQ((*title)("Phone - Incoming... 0437654321"), "");
  EXPECT_EQ(telephony::callWindow(), nullptr);
  ASSERT_EQ(telephony::ring(u"0437654321"), "");
  // The window is there as soon as ring returns, before any event is pumped.
  HWND window = telephony::callWindow();
  ASSERT_NE(window, nullptr);
  std::optional<platform::WindowView> view = platform::model::window(window);
  ASSERT_TRUE(view);
  EXPECT_EQ(view->title, u"Phone - Incoming... 0437654321");
  EXPECT_TRUE(view->visible);

  // The program may hide and show the phone's window, and answering the call leaves it in place.
  ShowWindow(window, SW_HIDE);
  EXPECT_FALSE(IsWindowVisible(window));
  ShowWindow(window, SW_SHOW);
  ASSERT_EQ(telephony::answer(), "");
  deliverEvents();
  EXPECT_TRUE(IsWindow(window));
  EXPECT_TRUE(IsWindowVisible(window));

  bool aliveAtDisconnect = false;
  onEvent = [&](const ReceivedEvent& e) {
    // Records whether the window still exists when the program hears of the disconnect. It is gone
    // once the remaining events have been pumped.
    if (e.message == LINE_CALLSTATE && e.param1 == LINECALLSTATE_DISCONNECTED) aliveAtDisconnect = IsWindow(window);
  };
  ASSERT_EQ(telephony::hangup(), "");
  deliverEvents();
  EXPECT_TRUE(aliveAtDisconnect);
  EXPECT_FALSE(IsWindow(window));
  EXPECT_EQ(telephony::callWindow(), nullptr);
}

TEST_F(TelephonyEvents, ThePhonesCallWindowIsNotTheProgramsToClose) {
  ASSERT_EQ(telephony::ring(u"0437654321"), "");
  HWND window = telephony::callWindow();
  ASSERT_NE(window, nullptr);
  // Tries both routes: the sent message is handled at once, the posted one when deliverEvents
  // pumps. The user's close is accepted too, yet the window survives all three.
  SendMessage(window, WM_CLOSE, 0, 0);
  PostMessage(window, WM_CLOSE, 0, 0);
  deliverEvents();
  EXPECT_EQ(platform::input::close(), "") << "the call window is in front";
  // Cleared first so that an older error code cannot satisfy the check below.
  SetLastError(0);
  EXPECT_FALSE(DestroyWindow(window));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_TRUE(IsWindow(window));
  EXPECT_EQ(telephony::callWindow(), window);
  ASSERT_EQ(telephony::hangup(), "");
  deliverEvents();
  EXPECT_FALSE(IsWindow(window)) << "the phone ends it with its call";
}

TEST_F(TelephonyEvents, ScriptCommandsDriveTheNetwork) {
  struct Case {
    const char* command;
    const char* arguments;
    bool ok;
  };
  // The rows run in order and build on each other: the second ring fails because the first is
  // still ringing, and the last hangup because the call has ended. "0912 345" is tried while the
  // phone is idle, so its refusal comes from the argument and not from the state.
  const Case cases[] = {
      {"answer", "", false}, {"ring", "", false},    {"ring", "0437654321", true}, {"ring", "0437654321", false},
      {"answer", "x", false}, {"answer", "", true},  {"hangup", "", true},         {"hangup", "", false},
      {"dial", "0912 345", false}, {"dial", "0912345678", true},
  };
  for (const Case& c : cases) {
    const platform::ScriptCommand* command = platform::findScriptCommand(c.command);
    ASSERT_NE(command, nullptr) << c.command;
    EXPECT_EQ((*command)(c.arguments).empty(), c.ok) << c.command << " " << c.arguments;
  }
  // Left by the last row, whose call is neither answered nor hung up.
  EXPECT_EQ(telephony::callState(), telephony::CallState::dialing);
  EXPECT_EQ(telephony::currentNumber(), u"0912345678");
}
