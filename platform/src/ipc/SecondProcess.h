#pragma once
// The script's "start-second": another process of the same program on the same device root,
// run to its end while this process keeps dispatching (it may send this one messages).

#include <string>
#include <string_view>

namespace platform::ipc {

// Prints "start-second: exit N" on standard output; an empty text, else the error line.
std::string startSecond(std::string_view arguments);

}  // namespace platform::ipc
