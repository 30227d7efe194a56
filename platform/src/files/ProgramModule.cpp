/*
 * Loads a shared library from one of two places and returns the address of its entry symbol.
 */
#include "platform/ProgramModule.h"

#include <dlfcn.h>
#include <limits.h>
#include <unistd.h>

#include <filesystem>
#include <vector>

namespace platform {

// The copy beside the running executable is tried before the built one. After null, error holds
// the last failure, or stays empty when neither file exists; after success it may still hold the
// first one's failure.
void* openProgramModule(const std::string& installed, const std::string& built, const char* entry,
                        std::string& error) {
  std::vector<std::string> paths;
  char self[PATH_MAX] = {};
  // readlink adds no terminator, so one byte is kept back for it.
  const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
  if (length > 0) {
    self[length] = 0;
    paths.push_back((std::filesystem::path(self).parent_path() / installed).string());
  }
  paths.push_back(built);
  error.clear();
  for (const std::string& path : paths) {
    if (!std::filesystem::exists(path)) continue;
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
      const char* why = ::dlerror();
      error = path + ": " + (why ? why : "cannot be opened");
      continue;
    }
    if (void* symbol = ::dlsym(handle, entry)) return symbol;
    error = path + ": no " + entry;
    ::dlclose(handle);
  }
  return nullptr;
}

}  // namespace platform
