#include "Subsystems.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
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

// SQLite's longest file name, and the longest name of a store's file in the root.
constexpr std::size_t longestStorePath = 512;
constexpr char longestStoreName[] = "/registry.sqlite3-journal";

bool bootFiles(const DeviceOptions& options) {
  std::error_code ec;
  // The registry and the call log are SQLite files in the root, which takes file names of
  // at most longestStorePath bytes (their journals' among them): a longer root would lose
  // every setting and call.
  const std::string absolute = std::filesystem::absolute(options.root, ec).lexically_normal().string();
  if (absolute.size() + std::string_view(longestStoreName).size() > longestStorePath)
    return cannotStart(options.root, "its path takes " + std::to_string(absolute.size()) +
                                         " bytes; the registry and the call log need one of at most " +
                                         std::to_string(longestStorePath - std::string_view(longestStoreName).size()));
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
