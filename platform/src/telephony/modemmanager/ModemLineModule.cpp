#include "telephony/modemmanager/ModemLineModule.h"

#include <dlfcn.h>
#include <limits.h>
#include <unistd.h>

#include <filesystem>
#include <mutex>
#include <vector>

namespace platform::telephony {
namespace {

// Beside an installed program, the module lies in its library folder; in the build tree, where
// it was built.
std::vector<std::string> candidates() {
  std::vector<std::string> paths;
  char self[PATH_MAX] = {};
  const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
  if (length > 0) {
    self[length] = 0;
    paths.push_back((std::filesystem::path(self).parent_path() / KCB_MODEM_LINE_MODULE_INSTALLED).string());
  }
  paths.push_back(KCB_MODEM_LINE_MODULE_BUILT);
  return paths;
}

struct LoadedEntry {
  MakeModemLine make = nullptr;
  std::string error;
};

LoadedEntry load() {
  LoadedEntry entry;
  for (const std::string& path : candidates()) {
    if (!std::filesystem::exists(path)) continue;
    // Every symbol at once: a module that does not fit the program fails here, not mid-call.
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
      const char* why = ::dlerror();
      entry.error = "the modem line cannot be loaded: " + std::string(why ? why : path);
      continue;
    }
    entry.make = reinterpret_cast<MakeModemLine>(::dlsym(handle, modemLineEntry));
    if (entry.make != nullptr) return entry;
    entry.error = "the modem line's module " + path + " lacks " + modemLineEntry;
    ::dlclose(handle);
  }
  if (entry.error.empty()) entry.error = "the modem line's module " KCB_MODEM_LINE_MODULE_BUILT " is not installed";
  return entry;
}

}  // namespace

std::unique_ptr<LineBackend> openModemManagerLine(std::string_view argument, std::string& error) {
  static std::once_flag once;
  static LoadedEntry entry;
  std::call_once(once, [] { entry = load(); });
  if (entry.make == nullptr) {
    error = entry.error;
    return nullptr;
  }
  return std::unique_ptr<LineBackend>(entry.make(argument.data(), argument.size(), &error));
}

}  // namespace platform::telephony
