#pragma once
// The whole device state as one line of JSON, for scripts and tests.

#include <string>

namespace platform::script {

// The state now; takes the message-box log, so each box is reported by one dump only.
std::string dumpDevice();

}  // namespace platform::script
