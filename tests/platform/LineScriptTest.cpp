// The script's `line` command: every failure and answer of the simulated line reached from a
// script, before the program starts and while it runs, and the name a caller's network gives.

#include <filesystem>
#include <string>
#include <vector>

#include "DeviceFixture.h"
#include "device/phone.h"
#include "device/tapi.h"
#include "device/winbase.h"
#include "device/winuser.h"
#include "platform/Script.h"
#include "platform/Telephony.h"

namespace {

using devicetest::Json;
using devicetest::ScriptRun;

void ignoreEvent(DWORD, DWORD, DWORD_PTR, DWORD_PTR, DWORD_PTR, DWORD_PTR) {}

// What a monitoring program's start met, step by step.
struct StartTrace {
  // A step that was not reached keeps its -1, which is neither success nor one of the line errors
  // the tests expect.
  LONG initialize = -1;
  DWORD deviceCount = 0;
  int retryBoxes = 0;
  // These four lists shrink from step to step, so one index can mean different devices.
  // Negotiation has an entry per device, capabilities only for devices that negotiated, and the
  // last two only for devices whose first capabilities query succeeded.
  std::vector<LONG> negotiation;
  std::vector<LONG> capabilities;
  std::vector<DWORD> capsNeeded;  // dwNeededSize after the first query with 1292 bytes
  std::vector<bool> voice;        // after the buffer grew as needed
  LONG open = -1;
  LONG status = -1;
  LONG close = -1;
  LONG shutdown = -1;
};

// A start as a line monitor makes it: initialisation retried back to back, a box owned by
// nobody after 5000 ms of the tick count (OK gives up, Cancel retries another 5000 ms), then
// every device's version and capabilities, the last voice device opened for monitoring,
// status messages, and close and shutdown.
StartTrace startAndStop() {
  StartTrace t;
  HLINEAPP app = 0;
  DWORD noted = GetTickCount();
  t.initialize = lineInitialize(&app, nullptr, ignoreEvent, u"test", &t.deviceCount);
  while (t.initialize == LINEERR_REINIT) {
    // The unsigned difference stays right when the tick count wraps round to 0.
    if (GetTickCount() - noted > 5000) {
      ++t.retryBoxes;
      // Giving up leaves LINEERR_REINIT in t.initialize, so the check after the loop returns
      // before a line function uses the unset app handle.
      if (MessageBox(nullptr, u"retry?", u"ERROR", MB_OKCANCEL) == IDOK) break;
      noted = GetTickCount();
    }
    t.initialize = lineInitialize(&app, nullptr, ignoreEvent, u"test", &t.deviceCount);
  }
  if (t.initialize != 0) return t;
  int chosen = -1;
  for (DWORD device = 0; device < t.deviceCount; ++device) {
    DWORD version = 0;
    LINEEXTENSIONID extension{};
    t.negotiation.push_back(lineNegotiateAPIVersion(app, device, 0x00020000, 0x00020000, &version, &extension));
    if (t.negotiation.back() != 0) continue;
    std::vector<BYTE> buffer(1292);
    auto* caps = reinterpret_cast<LINEDEVCAPS*>(buffer.data());
    caps->dwTotalSize = 1292;
    t.capabilities.push_back(lineGetDevCaps(app, device, version, 0, caps));
    if (t.capabilities.back() != 0) continue;
    t.capsNeeded.push_back(caps->dwNeededSize);
    // The first query succeeds even when the buffer is too small and only reports the size it
    // needs. Replacing the buffer can move it, so caps is taken again and the total size set again
    // before the next query.
    while (caps->dwNeededSize > caps->dwTotalSize) {
      const DWORD needed = caps->dwNeededSize;
      buffer.assign(needed, 0);
      caps = reinterpret_cast<LINEDEVCAPS*>(buffer.data());
      caps->dwTotalSize = needed;
      EXPECT_EQ(lineGetDevCaps(app, device, version, 0, caps), 0);
    }
    t.voice.push_back((caps->dwMediaModes & LINEMEDIAMODE_INTERACTIVEVOICE) != 0);
    // Later voice devices overwrite earlier ones, so the last one is opened. Devices skipped by
    // the continue lines above cannot be chosen.
    if (t.voice.back()) chosen = static_cast<int>(device);
  }
  if (chosen >= 0) {
    HLINE line = 0;
    t.open = lineOpen(app, static_cast<DWORD>(chosen), &line, 0x00020000, 0, 1, LINECALLPRIVILEGE_MONITOR,
                      LINEMEDIAMODE_INTERACTIVEVOICE, nullptr);
    // A failed open leaves status and close at -1, while a failed status call still goes on to the
    // close.
    if (t.open == 0) {
      t.status = lineSetStatusMessages(line, LINEDEVSTATE_ALL, 0);
      t.close = lineClose(line);
    }
  }
  // Shutdown follows each successful initialisation, also when no voice device was found or the
  // open failed.
  t.shutdown = lineShutdown(app);
  return t;
}

// The information of the call up, queried with the 1328 bytes a monitor starts with.
std::vector<BYTE> currentCallInfo() {
  // The buffer is not grown here: a caller that makes the information larger than 1328 bytes gets
  // the truncated form, with dwNeededSize telling the full size.
  std::vector<BYTE> buffer(1328);
  auto* info = reinterpret_cast<LINECALLINFO*>(buffer.data());
  info->dwTotalSize = 1328;
  EXPECT_EQ(lineGetCallInfo(platform::telephony::currentCallHandle(), info), 0);
  return buffer;
}

class LineScript : public devicetest::DeviceFixture {
 protected:
  // Each run from the default line, as after a boot.
  ScriptRun start(std::string_view script) {
    // Tests that loop over cases call this several times on one device, so settings from the case
    // before must be dropped first. The script's own set-up lines come after this and still count.
    platform::telephony::configure({});
    return runScript([this] {
      trace = startAndStop();
      return 0;
    }, script);
  }

  // A program that keeps running until the script answers its box ("answer OK").
  ScriptRun runWhileABoxIsUp(std::string_view script) {
    // The box gives the program a message loop in which the script's lines are carried out. A
    // script without an answer to it would leave the program waiting.
    return runScript([] {
      MessageBox(nullptr, u"running", u"test", MB_OK);
      return 0;
    }, script);
  }

  // Holds the latest run only, as each start replaces it.
  StartTrace trace;
};

}  // namespace

TEST_F(LineScript, TheScriptsFirstLinesSetTheLineUpBeforeTheProgramStarts) {
  const ScriptRun run = start(
      "# a comment and a blank line do not end the set-up\n"
      "\n"
      "line devices voice,data,voice,voice\n"
      "line fail negotiate 1\n"
      "line fail caps 3\n"
      "line extra caps 3000 2\n");
  EXPECT_TRUE(run.errors.empty()) << run.errors.front();
  EXPECT_EQ(trace.initialize, 0);
  EXPECT_EQ(trace.deviceCount, 4u);
  // Device 1 fails to negotiate and is not asked for capabilities, so the three capability answers
  // are for devices 0, 2 and 3. Device 3 fails there, which leaves two sizes: the first is device
  // 0's and the second device 2's, the one given 3000 extra bytes. Device 2 is then the last voice
  // device known and is opened.
  EXPECT_EQ(trace.negotiation, (std::vector<LONG>{0, LINEERR_INCOMPATIBLEAPIVERSION, 0, 0}));
  EXPECT_EQ(trace.capabilities, (std::vector<LONG>{0, 0, LINEERR_OPERATIONFAILED}));
  ASSERT_EQ(trace.capsNeeded.size(), 2u);
  EXPECT_LE(trace.capsNeeded[0], 1292u);
  EXPECT_GE(trace.capsNeeded[1], 3000u + sizeof(LINEDEVCAPS));
  EXPECT_EQ(trace.voice, (std::vector<bool>{true, true}));
  EXPECT_EQ(trace.open, 0);
}

TEST_F(LineScript, SetUpLinesFromStandardInputRunBeforeTheProgramStarts) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  const std::string text = "line fail open\n# the program starts after this\nline reinit 2\n";
  // The short text fits in the pipe, so it can be written before there is a reader. Closing the
  // write end afterwards lets the reader meet the end of the input.
  ASSERT_EQ(::write(fds[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
  ::close(fds[1]);
  std::vector<std::unique_ptr<platform::script::LineInput>> inputs;
  inputs.push_back(std::make_unique<platform::script::DescriptorLines>(fds[0]));
  platform::script::ScriptRunner runner(std::move(inputs));
  runner.start();
  // Nothing waits between the runner's start and this call, so start must have carried out the
  // set-up lines before it returns.
  trace = startAndStop();
  runner.stop();
  ::close(fds[0]);
  // The setting still reads 2 after the program has retried its way through both REINIT answers.
  EXPECT_EQ(platform::telephony::configuration().reinitCalls, 2);
  EXPECT_EQ(trace.initialize, 0);
  EXPECT_EQ(trace.open, LINEERR_OPERATIONFAILED);
}

TEST_F(LineScript, EachLineFunctionFailsAsTheScriptSays) {
  struct Case {
    const char* script;
    LONG initialize, open, status, close, shutdown;
  };
  constexpr LONG failed = LINEERR_OPERATIONFAILED;
  constexpr LONG notRun = -1;
  // The columns follow the order of the calls. With no voice device, initialisation and shutdown
  // still succeed and the open is not tried. In the last two rows "off" lifts the open failure
  // alone, so the close still fails, while "reset" drops the failure and the device list together.
  const Case cases[] = {
      {"", 0, 0, 0, 0, 0},
      {"line fail initialize\n", failed, notRun, notRun, notRun, notRun},
      {"line devices none\n", 0, notRun, notRun, notRun, 0},
      {"line devices data,data\n", 0, notRun, notRun, notRun, 0},
      {"line fail open\n", 0, failed, notRun, notRun, 0},
      {"line fail status\n", 0, 0, failed, 0, 0},
      {"line fail close\n", 0, 0, 0, failed, 0},
      {"line fail shutdown\n", 0, 0, 0, 0, failed},
      {"line fail open\nline fail close\nline fail open off\n", 0, 0, 0, failed, 0},
      {"line fail open\nline devices data\nline reset\n", 0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    const ScriptRun run = start(c.script);
    EXPECT_TRUE(run.errors.empty()) << c.script;
    EXPECT_EQ((std::vector<LONG>{trace.initialize, trace.open, trace.status, trace.close, trace.shutdown}),
              (std::vector<LONG>{c.initialize, c.open, c.status, c.close, c.shutdown}))
        << c.script;
  }
}

// Each REINIT answer takes the service 100 ms of the tick count, so that the retry box comes
// after 5000 ms of it without waiting them.
TEST_F(LineScript, InitialisationReportsReinitForCallsForATimeOrForGood) {
  struct Case {
    const char* script;
    LONG initialize;
    int boxes;
  };
  // Three answers take 300 ms and bring no box. Sixty take 6000 ms: the box comes after about 51
  // of them, and Cancel starts a new 5000 ms in which the rest run out. The 7000 ms row works the
  // same way by time. With "forever", two Cancels and an OK make three boxes, and the program ends
  // still holding LINEERR_REINIT.
  const Case cases[] = {
      {"line reinit 3\n", 0, 0},
      {"line reinit 60\nanswer CANCEL\n", 0, 1},
      {"line reinit 7000 ms\nanswer CANCEL\n", 0, 1},
      {"line reinit forever\nanswer CANCEL\nanswer CANCEL\nanswer OK\n", LINEERR_REINIT, 3},
      {"line reinit forever\nline reinit off\n", 0, 0},
  };
  for (const Case& c : cases) {
    const ScriptRun run = start(c.script);
    EXPECT_TRUE(run.errors.empty()) << c.script;
    EXPECT_EQ(trace.initialize, c.initialize) << c.script;
    EXPECT_EQ(trace.retryBoxes, c.boxes) << c.script;
  }
}

// No program or script runner is involved here: runCommand carries out one line directly, and an
// empty error means that it was accepted.
TEST_F(LineScript, LaterLinesTakeEffectForTheNextLineFunction) {
  HLINEAPP app = 0;
  DWORD devices = 0;
  ASSERT_EQ(lineInitialize(&app, nullptr, ignoreEvent, u"test", &devices), 0);
  HLINE line = 0;
  ASSERT_EQ(lineOpen(app, 0, &line, 0x00020000, 0, 1, LINECALLPRIVILEGE_MONITOR, LINEMEDIAMODE_INTERACTIVEVOICE,
                     nullptr),
            0);
  EXPECT_EQ(platform::script::runCommand("line fail close").error, "");
  // A failed close leaves the line open, so the same handle can be closed once the failure is
  // lifted.
  EXPECT_EQ(lineClose(line), LINEERR_OPERATIONFAILED);
  EXPECT_EQ(platform::script::runCommand("line fail close off").error, "");
  EXPECT_EQ(lineClose(line), 0);
}

TEST_F(LineScript, CallInformationLargerThanTheFirstBuffer) {
  HLINEAPP app = 0;
  DWORD devices = 0;
  ASSERT_EQ(lineInitialize(&app, nullptr, ignoreEvent, u"test", &devices), 0);
  ASSERT_EQ(platform::script::runCommand("line extra callinfo 2000").error, "");
  ASSERT_EQ(platform::script::runCommand("ring 0437654321").error, "");
  std::vector<BYTE> buffer = currentCallInfo();
  const auto* info = reinterpret_cast<const LINECALLINFO*>(buffer.data());
  // The 2000 extra bytes alone exceed the 1328 offered. The query still returns 0, which
  // currentCallInfo expects, and the needed size is what tells the caller to ask again.
  EXPECT_GT(info->dwNeededSize, 1328u);
  EXPECT_GE(info->dwNeededSize, 2000u + sizeof(LINECALLINFO));
  EXPECT_EQ(info->dwCallerIDSize, 0u) << "a field that does not fit is left out";
}

TEST_F(LineScript, BadLinesAreRefusedAndChangeNothing) {
  // The default line has one device, number 0, so the lines naming device 1 are well formed but
  // out of range. Others lack a word, have one too many, or give a number that is negative, no
  // number or too large.
  const char* bad[] = {
      "line",
      "line devices",
      "line devices voice,fax",
      "line devices voice,",
      "line fail",
      "line fail nothing",
      "line fail open now",
      "line fail negotiate",
      "line fail negotiate 1",
      "line fail caps x",
      "line reinit",
      "line reinit soon",
      "line reinit -1",
      "line reinit 10 s",
      "line extra caps",
      "line extra caps 10 1",
      "line extra callinfo 10 0",
      "line extra caps 99999999",
      "line reset now",
  };
  for (const char* line : bad) EXPECT_NE(platform::script::runCommand(line).error, "") << line;
  const ScriptRun run = start("dump\n");
  // "dump" is not a set-up line and waits for a message loop. startAndStop enters one only for its
  // retry box, which a default line does not bring up.
  ASSERT_EQ(run.dumps.size(), 0u) << "the program ran no loop";
  EXPECT_EQ(trace.deviceCount, 1u);
  EXPECT_EQ(trace.open, 0);
}

TEST_F(LineScript, TheDumpShowsTheLineAndHelpListsTheCommand) {
  // The program itself never calls a line function, so the dump shows the settings alone, and no
  // line is open.
  const ScriptRun run = runWhileABoxIsUp(
      "line devices data,voice\n"
      "line fail caps 0\n"
      "line extra caps 500\n"
      "line extra callinfo 700\n"
      "line reinit 4\n"
      "line fail shutdown\n"
      "dump\n"
      "help\n"
      "answer OK\n");
  ASSERT_EQ(run.dumps.size(), 1u);
  const Json& line = run.dumps[0]["line"];
  ASSERT_EQ(line["devices"].size(), 2u);
  EXPECT_FALSE(line["devices"][0]["voice"].boolean);
  EXPECT_TRUE(line["devices"][0]["failCaps"].boolean);
  EXPECT_TRUE(line["devices"][1]["voice"].boolean);
  EXPECT_FALSE(line["devices"][1]["failNegotiate"].boolean);
  // The script line named no device, and the extra bytes reached device 1, not just the first one.
  EXPECT_EQ(line["devices"][1]["extraCaps"].integer(), 500);
  EXPECT_EQ(line["extraCallInfo"].integer(), 700);
  EXPECT_EQ(line["reinitCalls"].integer(), 4);
  EXPECT_FALSE(line["reinitForever"].boolean);
  EXPECT_TRUE(line["failShutdown"].boolean);
  EXPECT_FALSE(line["failOpen"].boolean);
  EXPECT_EQ(line["openLines"].integer(), 0);
  // Usage lines are indented by two spaces, which tells them from other output that mentions the
  // command.
  int usageLines = 0;
  for (const std::string& out : run.out) {
    if (out.starts_with("  line ")) ++usageLines;
  }
  EXPECT_GE(usageLines, 5);
}

TEST_F(LineScript, ACallersNameFromTheNetworkIsReportedAndLogged) {
  HLINEAPP app = 0;
  DWORD devices = 0;
  ASSERT_EQ(lineInitialize(&app, nullptr, ignoreEvent, u"test", &devices), 0);
  // Spaces around the name are dropped, but the two inside it are kept, as the expected values
  // below show.
  ASSERT_EQ(platform::script::runCommand("ring 0437654321   Chị  Mai Anh  ").error, "");
  std::vector<BYTE> buffer = currentCallInfo();
  const auto* info = reinterpret_cast<const LINECALLINFO*>(buffer.data());
  ASSERT_NE(info->dwCallerIDNameSize, 0u);
  // The offset counts bytes from the start of the structure, and the text is read up to its
  // terminating zero.
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(buffer.data() + info->dwCallerIDNameOffset)),
            u"Chị  Mai Anh");
  EXPECT_EQ(platform::telephony::currentName(), u"Chị  Mai Anh");
  EXPECT_EQ(platform::script::runCommand("hangup").error, "");
  EXPECT_EQ(platform::script::runCommand("ring 0437000002").error, "");
  // The second call gives no name, so the first caller's name must not linger.
  EXPECT_EQ(platform::telephony::currentName(), u"");
  EXPECT_EQ(platform::script::runCommand("hangup").error, "");
  EXPECT_NE(platform::script::runCommand("ring").error, "");

  HANDLE log = nullptr;
  ASSERT_EQ(PhoneOpenCallLog(&log), S_OK);
  CallLogEntry entry{};
  // The log function learns the structure's size from this field, so it is set before the first
  // read.
  entry.cbSize = sizeof entry;
  // Entries come in the order of the calls here, the named caller first. A call without a name has
  // a null pszName, not an empty string, so it must be checked before use.
  ASSERT_EQ(PhoneGetCallLogEntry(log, &entry), S_OK);
  EXPECT_EQ(std::u16string(entry.pszNumber), u"0437654321");
  ASSERT_NE(entry.pszName, nullptr);
  EXPECT_EQ(std::u16string(entry.pszName), u"Chị  Mai Anh");
  ASSERT_EQ(PhoneGetCallLogEntry(log, &entry), S_OK);
  EXPECT_EQ(entry.pszName, nullptr);
  EXPECT_EQ(PhoneCloseCallLog(log), S_OK);
}

TEST_F(LineScript, TheDeviceKeepsItsLineAndTheDumpShowsIt) {
  const ScriptRun run = runWhileABoxIsUp(
      "dump\n"
      "line keep nonsense\n"
      "line keep emulated\n"
      "dump\n"
      "answer OK\n");
  ASSERT_EQ(run.dumps.size(), 2u);
  const Json& backend = run.dumps[0]["line"]["backend"];
  EXPECT_EQ(backend["kind"].string, "emulated");
  EXPECT_EQ(backend["state"].string, "ready");
  // The emulated line counts as kept even before the script asks for it.
  EXPECT_EQ(run.dumps[0]["line"]["kept"].string, "emulated");
  // Only the nonsense choice is refused, and the script goes on after it. The accepted choice is
  // written to a file under the device root, so it lies with the device's other files.
  ASSERT_EQ(run.errors.size(), 1u);
  EXPECT_NE(run.errors[0].find("not nonsense"), std::string::npos) << run.errors[0];
  EXPECT_EQ(platform::telephony::keptLineChoice(), "emulated");
  EXPECT_TRUE(std::filesystem::exists(root / ".device" / "line"));
}

TEST_F(LineScript, WaitCallHoldsTheScriptUntilTheCallIsInThatState) {
  // A message box keeps the program running while the script goes on.
  const ScriptRun run = runWhileABoxIsUp(
      "wait-call idle\n"
      "ring 0438251234\n"
      "wait-call offering 100\n"
      "wait-call connected 50\n"
      "dump\n"
      "wait-call ringing\n"
      "hangup\n"
      "answer OK\n");
  ASSERT_EQ(run.dumps.size(), 1u);
  EXPECT_EQ(run.dumps[0]["phone"]["state"].string, "offering");
  ASSERT_EQ(run.errors.size(), 2u);
  EXPECT_EQ(run.errors[0], "the call is still offering after 50 ms (line emulated ready)");
  EXPECT_EQ(run.errors[1].rfind("usage: wait-call", 0), 0u) << run.errors[1];
}
