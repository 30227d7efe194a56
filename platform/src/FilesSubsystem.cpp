#include "Subsystems.h"

#include <system_error>

#include "files/FindTable.h"
#include "kernel/FirstStart.h"
#include "platform/FileSystem.h"

namespace platform::subsystems {
namespace {

// The folders a phone's own system holds from the factory; programs rely on them existing.
constexpr const char* systemFolders[] = {"Windows/StartUp", "Program Files", "My Documents"};

}  // namespace

bool bootFiles(const DeviceOptions& options) {
  std::error_code ec;
  const bool isNew = !std::filesystem::exists(options.root, ec) || std::filesystem::is_empty(options.root, ec);
  std::filesystem::create_directories(options.root, ec);
  if (ec || !std::filesystem::is_directory(options.root)) return false;
  for (const char* folder : systemFolders) {
    std::filesystem::create_directories(options.root / folder, ec);
    if (ec) return false;
  }
  files::closeAllSearches();
  setDeviceRoot(options.root);
  kernel::noteNewRoot(isNew);
  return true;
}

void shutdownFiles() {
  files::closeAllSearches();
  clearDeviceRoot();
}

}  // namespace platform::subsystems
