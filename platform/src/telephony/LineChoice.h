#pragma once
// The kinds of line a device can run on, the --line value that names one, the device's kept
// choice, and the one backend that runs.

#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "telephony/LineBackend.h"

namespace platform::telephony {

struct LineKind {
  const char* name;   // the value's word before its first ':'
  const char* usage;  // as the help shows it: "modemmanager[:MODEM]"
  // A backend for the argument (the value after the ':', empty when there is none), not yet
  // started; null with error set when the argument is no such line.
  std::unique_ptr<LineBackend> (*make)(std::string_view argument, std::string& error);
};

std::span<const LineKind> lineKinds();

// The backend a value names, not started; null with error set when it names none.
std::unique_ptr<LineBackend> makeLineBackend(std::string_view value, std::string& error);

// Starts the line that value names (empty: the kept one) as the device's; a line that cannot
// start is reported on stderr and leaves the device without a line. False only when value
// names no line.
bool startLine(std::string_view value);
void stopLine();
// False while the line could not start: the line functions then find no telephony service.
bool lineAvailable();

}  // namespace platform::telephony
