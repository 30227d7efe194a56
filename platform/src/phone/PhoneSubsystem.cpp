/*
 * Connects the phone to the device for one boot: ended calls become call log records, the phone's
 * state goes into the dump as JSON, and a script command sets the title of call windows. Boot
 * clears the state before it registers these three hooks. Shutdown removes the hooks first and
 * clears the state last, so that none of them can run on a state already reset.
 */
#include "Subsystems.h"

#include <cstdio>
#include <string>

#include "device/winuser.h"
#include "messages/Messages.h"
#include "phone/PhoneState.h"
#include "platform/FileSystem.h"
#include "platform/Json.h"
#include "platform/PhoneSettings.h"
#include "platform/Script.h"
#include "platform/Telephony.h"
#include "platform/Utf.h"
#include "telephony/TelephonyState.h"

namespace platform::subsystems {
namespace {

constexpr const char* dumpKey = "phone";
constexpr const char* titleCommand = "phone-title";

// Whether the call connected matters for incoming calls only: an outgoing one that nobody answered
// is still outgoing.
phone::CallKind kindOf(const telephony::SimulatedCall& call) {
  if (!call.incoming) return phone::CallKind::outgoing;
  return call.everConnected ? phone::CallKind::incoming : phone::CallKind::missed;
}

void logEndedCall(const telephony::SimulatedCall& call) {
  phone::CallRecord record;
  record.startUtc = call.startUtc;
  record.kind = static_cast<int>(kindOf(call));
  // An empty number or name is left unset, so the record says it is unknown rather than blank.
  if (!call.number.empty()) record.number = call.number;
  if (!call.name.empty()) record.name = call.name;
  std::string why;
  // A failed write is reported on stderr and goes no further; the record is then lost.
  if (!phone::appendCall(record, &why)) {
    const std::filesystem::path* root = deviceRoot();
    const std::string file = root ? (*root / "phone.sqlite3").string() : std::string("phone.sqlite3");
    std::fprintf(stderr, "%s\n", messages::fill(messages::tr("device: cannot write the call log %1: %2"), {file, why}).c_str());
  }
}

std::string dumpPhone() {
  std::string out = "{\"state\":";
  appendJsonString(out, std::string(telephony::callStateName(telephony::callState())));
  out += ",\"number\":";
  appendJsonString(out, telephony::currentNumber());
  out += ",\"name\":";
  appendJsonString(out, telephony::currentName());
  out += ",\"dialled\":[";
  bool first = true;
  for (const std::u16string& number : phone::dialledByProgram()) {
    if (!first) out += ',';
    first = false;
    appendJsonString(out, number);
  }
  HWND window = telephony::callWindow();
  out += "],\"callWindow\":{\"exists\":";
  out += window ? "true" : "false";
  out += ",\"visible\":";
  // The visibility is asked only of a window that exists; without one the answer is false.
  out += window && IsWindowVisible(window) ? "true" : "false";
  out += "}}";
  return out;
}

// "phone-title TEXT": the title of the call windows the phone opens from now on.
std::string setTitle(std::string_view arguments) {
  while (!arguments.empty() && (arguments.back() == '\r' || arguments.back() == ' ')) arguments.remove_suffix(1);
  // Trailing spaces and carriage returns are gone by now, so a text made of nothing else gets the
  // usage message too.
  if (arguments.empty()) return messages::fill(messages::tr("usage: %1"), {"phone-title TEXT"});
  phone::setCallWindowTitle(toUtf16(arguments));
  return {};
}

}  // namespace

bool bootPhone(const DeviceOptions&) {
  phone::resetPhoneState();
  telephony::setCallEndedListener(logEndedCall);
  registerDumpSection(dumpKey, dumpPhone);
  registerScriptCommand(titleCommand, setTitle, {N_("phone-title TEXT                        the title of the phone's own call windows from now on")});
  return true;
}

void shutdownPhone() {
  unregisterScriptCommand(titleCommand);
  unregisterDumpSection(dumpKey);
  telephony::setCallEndedListener({});
  phone::resetPhoneState();
}

}  // namespace platform::subsystems
