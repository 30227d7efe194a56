/*
 * Finds the shared library that holds the desktop view, loads it and calls its two entry points
 * through stored symbol addresses. A successful open comes before start, which keeps the view that
 * stop later hands back to the module.
 */
#include "DesktopModule.h"

#include <dlfcn.h>

#include "views/qt/module/ViewModule.h"

namespace platform::launcher {

std::filesystem::path desktopModulePath(const std::filesystem::path& programPath) {
  const std::filesystem::path buildTree = KCB_BUILD_TREE;
  const std::string program = programPath.lexically_normal().string();
  // The added slash keeps a sibling folder out: with the tree /w/build, /w/build/app matches and
  // /w/build2/app does not.
  if (program.rfind(buildTree.lexically_normal().string() + "/", 0) == 0)
    return std::filesystem::path(KCB_BUILD_MODULE_DIR) / views::qt::viewModuleFile;
  return programPath.parent_path() / ".." / "lib" / "kestrelcallerbox" / views::qt::viewModuleFile;
}

bool DesktopModule::open(const std::filesystem::path& programPath, std::string& error) {
  const std::filesystem::path path = desktopModulePath(programPath);
  // Every symbol at once: a module that does not fit the program fails here, not mid-run.
  void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!module) {
    const char* why = ::dlerror();
    error = "the desktop view cannot be loaded: " + std::string(why ? why : path.string());
    return false;
  }
  start_ = ::dlsym(module, views::qt::startViewEntry);
  stop_ = ::dlsym(module, views::qt::stopViewEntry);
  if (!start_ || !stop_) {
    error = "the desktop view's module " + path.string() + " lacks its entry points";
    return false;
  }
  return true;
}

void DesktopModule::start() {
  // A second start while a view is held does nothing, so the pointer stop needs is not
  // overwritten.
  if (start_ && !view_) view_ = reinterpret_cast<views::qt::StartView>(start_)();
}

void DesktopModule::stop() {
  if (view_) reinterpret_cast<views::qt::StopView>(stop_)(view_);
  view_ = nullptr;
}

}  // namespace platform::launcher
