#include "Subsystems.h"

#include <system_error>

#include "platform/FileSystem.h"

namespace platform::subsystems {

bool bootFiles(const DeviceOptions& options) {
  std::error_code ec;
  std::filesystem::create_directories(options.root, ec);
  if (ec || !std::filesystem::is_directory(options.root)) return false;
  setDeviceRoot(options.root);
  return true;
}

void shutdownFiles() { clearDeviceRoot(); }

}  // namespace platform::subsystems
