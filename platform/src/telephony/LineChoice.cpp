/*
 * Turns a --line value into a backend, runs one backend at a time and keeps the device's choice in
 * a file under the device root. The word before the first colon picks a row of the table of kinds,
 * whose function makes the backend from the rest. startLine stops the previous backend, then
 * stores, registers and starts the new one and records whether it could start. Other code reaches
 * it through lineBackend.
 */
#include "telephony/LineChoice.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "messages/Messages.h"
#include "platform/FileSystem.h"
#include "telephony/emulated/EmulatedLine.h"
#include "telephony/modemmanager/ModemLineModule.h"
#include "telephony/sip/SipLine.h"

namespace platform::telephony {
namespace {

constexpr std::string_view emulatedName = "emulated";
// Longer than any line value a person writes; a kept file is never read beyond it.
constexpr std::size_t longestValue = 512;

std::unique_ptr<LineBackend> makeEmulated(std::string_view argument, std::string& error) {
  if (!argument.empty()) {
    error = messages::tr("--line emulated takes no value after it");
    return nullptr;
  }
  return std::make_unique<EmulatedLine>();
}

// Lookup and the error text both walk this table, so a new kind needs just a row here.
constexpr LineKind kinds[] = {
    {"emulated", "emulated", makeEmulated},
    {"modemmanager", "modemmanager[:MODEM]", openModemManagerLine},
    {"sip", "sip:HOST:PORT", sip::makeSipLine},
};

struct RunningLine {
  std::unique_ptr<LineBackend> backend;
  // True from the outset, because without a backend the emulated fallback serves the device.
  bool available = true;
};

RunningLine& running() {
  static RunningLine line;
  return line;
}

// Separate from running(), so that lineBackend() has a line to return before startLine and after
// stopLine.
EmulatedLine& fallback() {
  static EmulatedLine line;
  return line;
}

std::filesystem::path keptPath() {
  const std::filesystem::path* root = deviceRoot();
  return root ? *root / ".device" / "line" : std::filesystem::path();
}

std::string knownKinds() {
  std::string out;
  for (const LineKind& kind : lineKinds()) {
    if (!out.empty()) out += ", ";
    out += kind.usage;
  }
  return out;
}

}  // namespace

std::span<const LineKind> lineKinds() { return kinds; }

std::unique_ptr<LineBackend> makeLineBackend(std::string_view value, std::string& error) {
  // For sip:HOST:PORT the name is sip and the argument HOST:PORT; without a colon the whole value
  // is the name and the argument is empty.
  const auto colon = value.find(':');
  const std::string_view name = value.substr(0, colon);
  const std::string_view argument = colon == std::string_view::npos ? std::string_view() : value.substr(colon + 1);
  for (const LineKind& kind : lineKinds()) {
    if (name == kind.name) return kind.make(argument, error);
  }
  error = messages::fill(messages::tr("--line is %1, not %2"), {knownKinds(), value});
  return nullptr;
}

LineBackend& lineBackend() {
  RunningLine& line = running();
  return line.backend ? *line.backend : fallback();
}

bool lineAvailable() { return running().available; }

bool startLine(std::string_view value) {
  stopLine();
  std::string chosen = value.empty() ? keptLineChoice() : std::string(value);
  std::string error;
  std::unique_ptr<LineBackend> backend = makeLineBackend(chosen, error);
  // Only a kept value gives way to the emulated line; a value the caller passed that names no line
  // makes the start fail, with the previous line already stopped.
  if (!backend && value.empty()) {
    std::fprintf(stderr, "%s\n",
                 messages::fill(messages::tr("device: the kept line \"%1\" is no line (%2); the emulated line is used"),
                                {chosen, error})
                     .c_str());
    backend = makeLineBackend(emulatedName, error);
  }
  if (!backend) {
    std::fprintf(stderr, "%s\n", messages::fill(messages::tr("device: %1"), {error}).c_str());
    return false;
  }
  RunningLine& line = running();
  // Stored before start(), so that whatever start() sets off already finds this backend through
  // lineBackend().
  line.backend = std::move(backend);
  addEventSource(line.backend.get());
  const std::string failure = line.backend->start();
  // A backend that could not start stays stored and registered; lineInitialize sees the flag and
  // answers LINEERR_OPERATIONUNAVAIL.
  line.available = failure.empty();
  if (!line.available)
    std::fprintf(stderr, "%s\n", messages::fill(messages::tr("device: line %1: %2"), {chosen, failure}).c_str());
  return true;
}

void stopLine() {
  RunningLine& line = running();
  if (line.backend) {
    line.backend->stop();
    // Has to come before the reset below, which destroys the backend the event source pointer
    // refers to.
    removeEventSource(line.backend.get());
  }
  line = RunningLine{};
}

LineStatus lineStatus() { return lineBackend().status(); }

std::string lineStatusText() {
  const LineStatus status = lineStatus();
  std::string out = status.kind;
  if (!status.target.empty()) out += ":" + status.target;
  out += " " + status.state;
  if (!status.detail.empty()) out += ": " + status.detail;
  return out;
}

std::string checkLineChoice(std::string_view value) {
  std::string error;
  return makeLineBackend(value, error) ? std::string() : error;
}

std::string keptLineChoice() {
  const std::filesystem::path path = keptPath();
  std::ifstream file(path);
  std::string value;
  // No running device, a missing or empty file and an overlong first line all mean the emulated
  // line.
  if (path.empty() || !file || !std::getline(file, value) || value.size() > longestValue) return std::string(emulatedName);
  while (!value.empty() && (value.back() == '\r' || value.back() == ' ')) value.pop_back();
  return value.empty() ? std::string(emulatedName) : value;
}

std::string keepLineChoice(std::string_view value) {
  if (std::string error = checkLineChoice(value); !error.empty()) return error;
  const std::filesystem::path path = keptPath();
  if (path.empty()) return messages::tr("the device is not running");
  std::error_code ec;
  std::filesystem::create_directories(path.parent_path(), ec);
  // Written under a second name and renamed over the kept file, so that a failed write leaves the
  // earlier choice whole.
  const std::filesystem::path work = path.string() + ".new";
  {
    std::ofstream file(work, std::ios::binary | std::ios::trunc);
    file << value << '\n';
    if (!file.flush()) return messages::fill(messages::tr("cannot write %1"), {work.string()});
  }
  std::filesystem::rename(work, path, ec);
  if (ec) return messages::fill(messages::tr("cannot keep the line in %1: %2"), {path.string(), ec.message()});
  return {};
}

}  // namespace platform::telephony
