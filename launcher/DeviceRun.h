#pragma once
// The device's main: options, boot, the program's entry on the GUI thread, shutdown.

#include <memory>

#include "device/types.h"

namespace platform {
class ResourceTable;
}

namespace platform::launcher {

struct ProgramEntry {
  int (*winMain)(HINSTANCE, HINSTANCE, LPWSTR, int) = nullptr;
  std::shared_ptr<const ResourceTable> (*resources)() = nullptr;
};

// The whole run of one device process; its result is the process's exit code (the program's
// result, or one of the launcher's statuses in CommandLine.h).
int runDevice(int argc, char** argv, const ProgramEntry& entry);

}  // namespace platform::launcher
