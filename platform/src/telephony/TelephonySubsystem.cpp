#include "Subsystems.h"

#include <string>
#include <string_view>

#include "platform/EventSource.h"
#include "platform/Script.h"
#include "platform/Telephony.h"
#include "platform/Utf.h"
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
  registerScriptCommand("ring", numberCommand(telephony::ring, "usage: ring NUMBER"));
  registerScriptCommand("dial", numberCommand(telephony::dial, "usage: dial NUMBER"));
  registerScriptCommand("answer", plainCommand(telephony::answer, "usage: answer"));
  registerScriptCommand("hangup", plainCommand(telephony::hangup, "usage: hangup"));
  return true;
}

void shutdownTelephony() {
  for (const char* name : {"ring", "dial", "answer", "hangup"}) unregisterScriptCommand(name);
  removeEventSource(&source);
  telephony::resetState();
}

}  // namespace platform::subsystems
