#include "Subsystems.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <system_error>

#include "files/FindTable.h"
#include "kernel/FirstStart.h"
#include "messages/Messages.h"
#include "platform/FileSystem.h"

namespace platform::subsystems {
namespace {

// The folders a phone's own system holds from the factory; programs rely on them existing.
constexpr const char* systemFolders[] = {"Windows/StartUp", "Program Files", "My Documents"};

// One line naming the folder and the system's reason.
bool cannotStart(const std::filesystem::path& folder, const std::string& why) {
  std::fprintf(stderr, "%s\n", messages::fill(messages::tr("device: cannot start on the device root %1: %2"), {folder.string(), why}).c_str());
  return false;
}

}  // namespace

bool bootFiles(const DeviceOptions& options) {
  std::error_code ec;
  const bool isNew = !std::filesystem::exists(options.root, ec) || std::filesystem::is_empty(options.root, ec);
  if (std::filesystem::exists(options.root, ec) && !std::filesystem::is_directory(options.root, ec))
    return cannotStart(options.root, "not a folder");
  std::filesystem::create_directories(options.root, ec);
  if (ec) return cannotStart(options.root, ec.message());
  // The device keeps its registry, call log and run-time files in the root.
  if (::access(options.root.c_str(), R_OK | W_OK | X_OK) != 0) return cannotStart(options.root, std::strerror(errno));
  for (const char* folder : systemFolders) {
    std::filesystem::create_directories(options.root / folder, ec);
    if (ec) return cannotStart(options.root / folder, ec.message());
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
