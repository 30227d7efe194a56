/*
 * Connects telephony to the device's event loop and script. Booting resets the state, starts the
 * line and then registers the event source, the commands and the dump section; shutting down takes
 * them away again before the line stops. Call commands check their words and pass the request to
 * the network, returning an empty text on success and an error or usage line otherwise. The wait
 * commands hold the script until a state is reached or the time is over.
 */
#include "Subsystems.h"

#include <algorithm>
#include <charconv>
#include <string>
#include <string_view>

#include "messages/Messages.h"
#include "platform/EventSource.h"
#include "platform/Script.h"
#include "platform/Telephony.h"
#include "platform/Utf.h"
#include "telephony/LineChoice.h"
#include "telephony/LineScript.h"
#include "telephony/TelephonyState.h"

namespace platform::subsystems {
namespace {

// Line events reach the callbacks from whichever loop pumps next.
class LineEventSource : public EventSource {
 public:
  // Zero while events wait, so the pumping loop does not sleep before dispatchReady hands them
  // out.
  int timeoutMs() const override { return telephony::lineEventsPending() ? 0 : -1; }
  bool dispatchReady() override { return telephony::deliverQueuedEvents(); }
};

// Registered by address, so it has to exist from boot until shutdown has removed it.
LineEventSource source;

constexpr const char* lineName = "line";
constexpr const char* waitCallName = "wait-call";
constexpr const char* waitLineName = "wait-line";
constexpr int defaultWaitMs = 5000;

std::string usageOf(std::string_view form) { return messages::fill(messages::tr("usage: %1"), {form}); }

// Cuts the end only; the carriage return is there in lines that end with CR LF. Leading blanks
// stay, and the commands then see an empty first word.
std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
  return text;
}

// Takes exactly one word: "5551234" is passed on, "555 1234" gives the usage line. The usage text
// is captured by value because the command outlives this call.
ScriptCommand numberCommand(std::string (*operation)(std::u16string_view), std::string usage) {
  return [operation, usage](std::string_view arguments) -> std::string {
    arguments = trimmed(arguments);
    if (arguments.empty() || arguments.find_first_of(" \t") != std::string_view::npos) return usage;
    return operation(toUtf16(arguments));
  };
}

// "ring NUMBER [NAME]": the name is the rest of the line, blanks inside it kept.
std::string ringCommand(std::string_view arguments) {
  arguments = trimmed(arguments);
  const auto end = arguments.find_first_of(" \t");
  const std::string_view number = arguments.substr(0, end);
  std::string_view name;
  if (end != std::string_view::npos) {
    name = arguments.substr(end);
    // For "123  Ann Lee" the number is "123" and the name "Ann Lee": only the blanks between them
    // are dropped.
    name.remove_prefix(std::min(name.size(), name.find_first_not_of(" \t")));
  }
  if (number.empty()) return usageOf("ring NUMBER [NAME]");
  return telephony::ring(toUtf16(number), toUtf16(name));
}

// "WORD [MS]": the state waited for and how long at most; false when the words are not that.
bool waitWords(std::string_view arguments, std::string_view& word, int& ms) {
  arguments = trimmed(arguments);
  const auto blank = arguments.find_first_of(" \t");
  word = arguments.substr(0, blank);
  // Set first, so a lone word such as "connected" waits 5000 ms.
  ms = defaultWaitMs;
  if (blank == std::string_view::npos) return !word.empty();
  std::string_view rest = arguments.substr(blank);
  // Trimming has removed blanks at the end, so a word is certain to follow here and the search
  // cannot come back empty-handed.
  rest.remove_prefix(rest.find_first_not_of(" \t"));
  auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), ms);
  // The number has to fill the whole rest: "250" passes, "250ms" stops early and fails, and "-1"
  // parses but is refused.
  return ec == std::errc() && end == rest.data() + rest.size() && ms >= 0;
}

// "wait-call STATE [MS]": the next line runs once the call is in that state.
std::string waitCallCommand(std::string_view arguments) {
  std::string_view name;
  int ms = 0;
  const std::string usage = usageOf("wait-call idle|offering|dialing|connected [MS]");
  if (!waitWords(arguments, name, ms)) return usage;
  for (telephony::CallState wanted : {telephony::CallState::idle, telephony::CallState::offering,
                                      telephony::CallState::dialing, telephony::CallState::connected}) {
    // Compares with the names that the messages print, so a state is typed just as it is shown.
    if (name != telephony::callStateName(wanted)) continue;
    // The command returns at once and the hold does the waiting. The error text is built by a
    // function so that it shows the state at the time it is made, not the state at the start.
    holdScriptUntil([wanted] { return telephony::callState() == wanted; }, ms, [ms] {
      return messages::fill(messages::tr("the call is still %1 after %2 ms (line %3)"),
                            {telephony::callStateName(telephony::callState()), std::to_string(ms), telephony::lineStatusText()});
    });
    return {};
  }
  return usage;
}

// "wait-line STATE [MS]": the next line runs once the line is in that state.
std::string waitLineCommand(std::string_view arguments) {
  std::string_view name;
  int ms = 0;
  if (!waitWords(arguments, name, ms) ||
      (name != "ready" && name != "connecting" && name != "waiting" && name != "failed")) {
    return usageOf("wait-line ready|connecting|waiting|failed [MS]");
  }
  // An own copy, since name only views the command's words and the condition is tested after this
  // function has returned.
  std::string wanted(name);
  holdScriptUntil([wanted] { return telephony::lineStatus().state == wanted; }, ms,
                  [ms] {
                    return messages::fill(messages::tr("the line is still %1 after %2 ms"),
                                          {telephony::lineStatusText(), std::to_string(ms)});
                  });
  return {};
}

// For commands without words; anything but blanks after the name gives the usage line.
ScriptCommand plainCommand(std::string (*operation)(), std::string usage) {
  return [operation, usage](std::string_view arguments) -> std::string {
    if (!trimmed(arguments).empty()) return usage;
    return operation();
  };
}

}  // namespace

bool bootTelephony(const DeviceOptions& options) {
  telephony::resetState();
  // A line that does not start ends the boot before any command, source or dump section is
  // registered.
  if (!telephony::startLine(options.line)) return false;
  addEventSource(&source);
  registerScriptCommand("ring", ringCommand,
                        {N_("ring NUMBER [NAME]                      an incoming call; NAME, the rest of the line, is the caller's name")});
  registerScriptCommand("dial", numberCommand(telephony::dial, usageOf("dial NUMBER")),
                        {N_("dial NUMBER                             an outgoing call")});
  registerScriptCommand("answer", plainCommand(telephony::answer, usageOf("answer")));
  registerScriptCommand("hangup", plainCommand(telephony::hangup, usageOf("hangup")),
                        {N_("hangup                                  the end of the call")});
  registerScriptCommand(waitCallName, waitCallCommand,
                        {N_("wait-call STATE [MS]                    wait until the call is idle, offering, dialing or connected (5000 ms)")});
  registerScriptCommand(waitLineName, waitLineCommand,
                        {N_("wait-line STATE [MS]                    wait until the line is ready, connecting, waiting or failed (5000 ms)")});
  registerScriptCommand(lineName, telephony::runLineCommand, {telephony::lineCommandUsage, true});
  registerDumpSection(lineName, telephony::dumpLine);
  return true;
}

void shutdownTelephony() {
  unregisterDumpSection(lineName);
  for (const char* name : {"ring", "dial", "answer", "hangup", waitCallName, waitLineName, lineName}) unregisterScriptCommand(name);
  removeEventSource(&source);
  // Stopped while the state still stands, so calls that end with the line can be reported; the
  // reset then drops events still queued but keeps the listener.
  telephony::stopLine();
  telephony::resetState();
}

}  // namespace platform::subsystems
