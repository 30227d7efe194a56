#include "directory/PhoneNumberModule.h"

#include <dlfcn.h>
#include <limits.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

struct LoadedModule {
  ParsePhoneNumberFunction parse = nullptr;
  std::string error;
};

// Beside an installed program, the module lies in its library folder; in the build tree, where
// it was built.
std::vector<std::string> candidates() {
  std::vector<std::string> paths;
  char self[PATH_MAX] = {};
  const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
  if (length > 0) {
    self[length] = 0;
    paths.push_back((std::filesystem::path(self).parent_path() / KCB_PHONE_NUMBER_MODULE_INSTALLED).string());
  }
  paths.push_back(KCB_PHONE_NUMBER_MODULE_BUILT);
  return paths;
}

LoadedModule load() {
  LoadedModule module;
  for (const std::string& path : candidates()) {
    if (!std::filesystem::exists(path)) continue;
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
      module.error = path + ": " + ::dlerror();
      continue;
    }
    module.parse = reinterpret_cast<ParsePhoneNumberFunction>(::dlsym(handle, parsePhoneNumberSymbol));
    if (module.parse != nullptr) return module;
    module.error = path + ": no " + parsePhoneNumberSymbol;
    ::dlclose(handle);
  }
  if (module.error.empty()) module.error = "the phone-number module " KCB_PHONE_NUMBER_MODULE_BUILT " is not installed";
  return module;
}

const LoadedModule& loaded() {
  static const LoadedModule module = load();
  return module;
}

}  // namespace

ParsePhoneNumberFunction phoneNumberParser() { return loaded().parse; }

const std::string& phoneNumberModuleError() { return loaded().error; }
