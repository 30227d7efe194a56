#include "Subsystems.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "platform/EventSource.h"
#include "platform/Script.h"
#include "platform/Telephony.h"
#include "platform/Utf.h"
#include "telephony/LineScript.h"
#include "telephony/TelephonyState.h"

namespace platform::subsystems {
namespace {

// Line events reach the callbacks from whichever loop pumps next.
class LineEventSource : public EventSource {
 public:
  int timeoutMs() const override { return telephony::lineEventsPending() ? 0 : -1; }
  bool dispatchReady() override { return telephony::deliverQueuedEvents(); }
};

LineEventSource source;

constexpr const char* lineName = "line";

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
  return text;
}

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
    name.remove_prefix(std::min(name.size(), name.find_first_not_of(" \t")));
  }
  if (number.empty()) return "usage: ring NUMBER [NAME]";
  return telephony::ring(toUtf16(number), toUtf16(name));
}

ScriptCommand plainCommand(std::string (*operation)(), std::string usage) {
  return [operation, usage](std::string_view arguments) -> std::string {
    if (!trimmed(arguments).empty()) return usage;
    return operation();
  };
}

}  // namespace

bool bootTelephony(const DeviceOptions&) {
  telephony::resetState();
  addEventSource(&source);
  registerScriptCommand("ring", ringCommand,
                        {"ring NUMBER [NAME]                      an incoming call; NAME, the rest of the line, is the caller's name"});
  registerScriptCommand("dial", numberCommand(telephony::dial, "usage: dial NUMBER"),
                        {"dial NUMBER                             an outgoing call"});
  registerScriptCommand("answer", plainCommand(telephony::answer, "usage: answer"));
  registerScriptCommand("hangup", plainCommand(telephony::hangup, "usage: hangup"),
                        {"hangup                                  the end of the call"});
  registerScriptCommand(lineName, telephony::runLineCommand, {telephony::lineCommandUsage, true});
  registerDumpSection(lineName, telephony::dumpLine);
  return true;
}

void shutdownTelephony() {
  unregisterDumpSection(lineName);
  for (const char* name : {"ring", "dial", "answer", "hangup", lineName}) unregisterScriptCommand(name);
  removeEventSource(&source);
  telephony::resetState();
}

}  // namespace platform::subsystems
