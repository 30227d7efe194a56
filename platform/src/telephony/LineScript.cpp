/*
 * Runs the "line" command, which sets how the simulated line devices behave and fail, and writes
 * the state of the line as JSON. The command is split into words, and the first one picks a setter
 * that edits a copy of the configuration. Setters answer with an error text, and the copy is
 * handed to configure() only when that text is empty, so a faulty command changes nothing. "keep"
 * goes its own way: it stores the line for the next start and leaves the configuration alone.
 */
#include "telephony/LineScript.h"

#include <charconv>
#include <vector>

#include "device/tapi.h"
#include "messages/Messages.h"
#include "platform/Json.h"
#include "platform/Telephony.h"
#include "telephony/TelephonyState.h"

namespace platform::telephony {

const char* const lineCommandUsage =
    N_("line devices voice|data[,...]|none      the line devices, with or without interactive voice\n"
    "line fail initialize|open|status|close|shutdown [off]   that line function fails\n"
    "line fail negotiate|caps DEVICE [off]   version negotiation or capability query fails on DEVICE\n"
    "line reinit COUNT|forever|MS ms|off     initialisation answers REINIT COUNT times, always, for MS ms\n"
    "line extra caps BYTES [DEVICE]          the capabilities of DEVICE (else of every device) grow by BYTES\n"
    "line extra callinfo BYTES               every call's information grows by BYTES\n"
    "line reset                              one voice line, nothing failing\n"
    "line keep emulated|modemmanager[:MODEM]|sip:HOST:PORT   the line the device runs on from its next start");

namespace {

std::string usageOf(std::string_view form) { return messages::fill(messages::tr("usage: %1"), {form}); }

// The words are views into text, so the caller's string has to outlive them. Runs of blanks
// produce no empty words.
std::vector<std::string_view> words(std::string_view text) {
  std::vector<std::string_view> out;
  while (true) {
    const auto start = text.find_first_not_of(" \t\r");
    if (start == std::string_view::npos) return out;
    text.remove_prefix(start);
    const auto end = text.find_first_of(" \t\r");
    out.push_back(text.substr(0, end));
    if (end == std::string_view::npos) return out;
    text.remove_prefix(end);
  }
}

// The whole word has to be a decimal number that fits a DWORD: 12 passes, while 12x, -1 and an
// empty word fail. value may have been written even when the answer is false.
bool parseCount(std::string_view text, DWORD& value) {
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  return !text.empty() && ec == std::errc() && ptr == end;
}

std::string setDevices(TelephonyConfig& config, const std::vector<std::string_view>& w) {
  if (w.size() != 2) return usageOf("line devices voice|data[,...]|none");
  std::vector<LineDeviceConfig> devices;
  // "none" leaves the list empty, after which no device index is valid.
  if (w[1] != "none") {
    std::string_view list = w[1];
    while (true) {
      const auto comma = list.find(',');
      const std::string_view kind = list.substr(0, comma);
      // Empty items end up here too: "voice," leaves an empty rest after its comma, which is
      // neither kind.
      if (kind != "voice" && kind != "data") return messages::fill(messages::tr("line devices: not voice or data: %1"), {kind});
      LineDeviceConfig device;
      device.interactiveVoice = kind == "voice";
      devices.push_back(device);
      if (comma == std::string_view::npos) break;
      list.remove_prefix(comma + 1);
    }
  }
  // The list is replaced as a whole, so failures and extra bytes set on the earlier devices return
  // to their defaults.
  config.devices = std::move(devices);
  return {};
}

// The words after the device index, if any: "off" or nothing.
bool onOrOff(const std::vector<std::string_view>& w, std::size_t at, bool& on) {
  // Nothing at this position switches the failure on. Otherwise the one word accepted is a final
  // "off", and the value of on counts only when the result is true.
  if (w.size() == at) {
    on = true;
    return true;
  }
  on = false;
  return w.size() == at + 1 && w[at] == "off";
}

// device may be used as an index only when the returned text is empty; a number beyond the list is
// stored in it all the same.
std::string deviceIndex(const TelephonyConfig& config, std::string_view text, DWORD& device) {
  if (!parseCount(text, device)) return messages::fill(messages::tr("line: not a device index: %1"), {text});
  if (device >= config.devices.size()) {
    return messages::fill(messages::tr("line: no device %1 (there are %2)"), {text, std::to_string(config.devices.size())});
  }
  return {};
}

std::string setFailure(TelephonyConfig& config, const std::vector<std::string_view>& w) {
  const std::string usage = usageOf("line fail initialize|open|status|close|shutdown [off], line fail negotiate|caps DEVICE [off]");
  if (w.size() < 2) return usage;
  bool on = false;
  // These two failures belong to a single device and take its index, which moves the optional
  // "off" one word further, from position 2 to 3.
  if (w[1] == "negotiate" || w[1] == "caps") {
    if (w.size() < 3) return usage;
    DWORD device = 0;
    if (std::string error = deviceIndex(config, w[2], device); !error.empty()) return error;
    if (!onOrOff(w, 3, on)) return usage;
    (w[1] == "negotiate" ? config.devices[device].failNegotiation : config.devices[device].failCapabilities) = on;
    return {};
  }
  if (!onOrOff(w, 2, on)) return usage;
  if (w[1] == "initialize") {
    // Kept as an error code and not as a flag, because lineInitialize returns this value as it
    // stands.
    config.initializeError = on ? LINEERR_OPERATIONFAILED : 0;
  } else if (w[1] == "open") {
    config.failOpen = on;
  } else if (w[1] == "status") {
    config.failStatusMessages = on;
  } else if (w[1] == "close") {
    config.failClose = on;
  } else if (w[1] == "shutdown") {
    config.failShutdown = on;
  } else {
    return usage;
  }
  return {};
}

std::string setReinit(TelephonyConfig& config, const std::vector<std::string_view>& w) {
  const std::string usage = usageOf("line reinit COUNT|forever|MS ms|off");
  DWORD value = 0;
  // The forms exclude each other, so all three settings are cleared before one is set: "line
  // reinit 3" after "line reinit forever" leaves just the count. "off" needs nothing beyond this.
  // After a usage error the cleared values go no further than the caller's copy.
  config.reinitCalls = 0;
  config.reinitForMs = 0;
  config.reinitForever = false;
  if (w.size() == 2 && w[1] == "forever") {
    config.reinitForever = true;
  } else if (w.size() == 2 && w[1] == "off") {
  } else if (w.size() == 2 && parseCount(w[1], value) && value <= 0x7FFFFFFF) {
    // The cast keeps the value, since the condition above admits nothing beyond 0x7FFFFFFF.
    config.reinitCalls = static_cast<int>(value);
  } else if (w.size() == 3 && w[2] == "ms" && parseCount(w[1], value)) {
    config.reinitForMs = value;
  } else {
    return usage;
  }
  return {};
}

std::string setExtra(TelephonyConfig& config, const std::vector<std::string_view>& w) {
  const std::string usage = usageOf("line extra caps BYTES [DEVICE], line extra callinfo BYTES");
  DWORD bytes = 0;
  // Large enough to need a growth, small enough that no program's growth fails for memory.
  constexpr DWORD mostBytes = 1u << 20;
  // Both forms carry BYTES as the third word, so it is parsed and limited before the second word
  // is looked at.
  if (w.size() < 3 || !parseCount(w[2], bytes)) return usage;
  if (bytes > mostBytes) return messages::fill(messages::tr("line extra: at most %1 bytes"), {std::to_string(mostBytes)});
  if (w[1] == "callinfo" && w.size() == 3) {
    config.extraCallInfoBytes = bytes;
    return {};
  }
  if (w[1] != "caps" || w.size() > 4) return usage;
  if (w.size() == 4) {
    DWORD device = 0;
    if (std::string error = deviceIndex(config, w[3], device); !error.empty()) return error;
    config.devices[device].extraCapabilityBytes = bytes;
    return {};
  }
  // Reaches the devices configured now; a later "line devices" starts again from the default size.
  for (LineDeviceConfig& device : config.devices) device.extraCapabilityBytes = bytes;
  return {};
}

// Appends `"name":value` with a comma before every field but an object's first.
void field(std::string& out, const char* name, std::string_view value) {
  // out has to hold at least an opening brace, since back() needs a non-empty string. value is
  // appended as it is, so texts must come through jsonString() first.
  if (out.back() != '{') out += ',';
  out += '"';
  out += name;
  out += "\":";
  out += value;
}

const char* flag(bool value) { return value ? "true" : "false"; }

}  // namespace

std::string runLineCommand(std::string_view arguments) {
  const std::vector<std::string_view> w = words(arguments);
  const std::string usage = messages::tr("usage: line devices|fail|reinit|extra|reset|keep ... (see help)");
  if (w.empty()) return usage;
  TelephonyConfig config = configuration();
  std::string error;
  if (w[0] == "devices") {
    error = setDevices(config, w);
  } else if (w[0] == "fail") {
    error = setFailure(config, w);
  } else if (w[0] == "reinit") {
    error = setReinit(config, w);
  } else if (w[0] == "extra") {
    error = setExtra(config, w);
  } else if (w[0] == "keep") {
    return w.size() == 2 ? keepLineChoice(w[1]) : usageOf("line keep VALUE");
  } else if (w[0] == "reset" && w.size() == 1) {
    // Extra words after "reset" fail the condition above and lead to the usage text.
    config = TelephonyConfig{};
  } else {
    error = usage;
  }
  if (error.empty()) configure(config);
  return error;
}

std::string dumpLine() {
  const TelephonyConfig& config = configuration();
  std::string out = "{\"devices\":[";
  for (std::size_t i = 0; i < config.devices.size(); ++i) {
    const LineDeviceConfig& d = config.devices[i];
    // field() sets commas only between the fields of an object, so those between devices are added
    // here.
    if (i) out += ',';
    out += '{';
    field(out, "voice", flag(d.interactiveVoice));
    field(out, "failNegotiate", flag(d.failNegotiation));
    field(out, "failCaps", flag(d.failCapabilities));
    field(out, "extraCaps", std::to_string(d.extraCapabilityBytes));
    out += '}';
  }
  // The text now ends in a bracket and not in an opening brace, so the next field() puts its comma
  // first.
  out += ']';
  field(out, "reinitCalls", std::to_string(config.reinitCalls));
  field(out, "reinitForMs", std::to_string(config.reinitForMs));
  field(out, "reinitForever", flag(config.reinitForever));
  field(out, "failInitialize", flag(config.initializeError != 0));
  field(out, "failOpen", flag(config.failOpen));
  field(out, "failStatus", flag(config.failStatusMessages));
  field(out, "failClose", flag(config.failClose));
  field(out, "failShutdown", flag(config.failShutdown));
  field(out, "extraCallInfo", std::to_string(config.extraCallInfoBytes));
  // This and the next two values are live counts from the running state, not settings a command
  // can give.
  field(out, "initializeCalls", std::to_string(state().initializeCalls));
  field(out, "applications", std::to_string(state().apps.size()));
  field(out, "openLines", std::to_string(state().lines.size()));
  const LineStatus status = lineStatus();
  // Built in a string of its own, so that field() finds this object's opening brace and puts no
  // comma before "kind"; the finished object is then passed on as a raw value.
  std::string backend = "{";
  field(backend, "kind", jsonString(status.kind));
  field(backend, "target", jsonString(status.target));
  field(backend, "state", jsonString(status.state));
  field(backend, "detail", jsonString(status.detail));
  backend += '}';
  field(out, "backend", backend);
  // May differ from the backend above, because a kept choice takes effect at the next start and a
  // start can name another line.
  field(out, "kept", jsonString(keptLineChoice()));
  out += '}';
  return out;
}

}  // namespace platform::telephony
