#pragma once
// The desktop view, opened from its module (views/qt/module/ViewModule.h) when it is to be
// shown, so that a run without it loads none of Qt. The module stays loaded for the rest of
// the process, since a desktop application is not made twice.

#include <filesystem>
#include <string>

namespace platform {
class EventSource;
}

namespace platform::launcher {

class DesktopModule {
 public:
  // The module of the program at programPath; error says why it cannot be opened.
  bool open(const std::filesystem::path& programPath, std::string& error);
  // Opens the window and joins the pump; the device must be booted.
  void start();
  void stop();

 private:
  void* start_ = nullptr;
  void* stop_ = nullptr;
  platform::EventSource* view_ = nullptr;
};

// Where the module of a program lies: beside the build's programs while it runs from its build
// tree, else in the library folder of its installation.
std::filesystem::path desktopModulePath(const std::filesystem::path& programPath);

}  // namespace platform::launcher
