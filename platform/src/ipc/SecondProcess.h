#pragma once
// The script's "start-second": another process of the same program on the same device root,
// run to its end while this process keeps dispatching (it may send this one messages).

#include <string>
#include <string_view>

namespace platform::ipc {

// Writes "start-second: exit N" to the script's output; an empty text, else the error line.
// serverFd: this process's socket, watched while waiting (-1 for none).
std::string startSecond(std::string_view arguments, int serverFd);

}  // namespace platform::ipc
