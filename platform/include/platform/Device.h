#pragma once
// Booting and ending one emulated device in this process.

#include <filesystem>
#include <string>
#include <vector>

namespace platform {

struct DeviceOptions {
  std::filesystem::path root;   // host folder playing the device's file system
  std::string view = "none";    // "console" or "none"
  std::string script;           // script file, "-" for standard input, empty for none
  std::string line;             // the phone line (--line); empty for the one the device kept
  int screenWidth = 240;
  int screenHeight = 320;
  std::filesystem::path programPath;  // host path of the running program, for start-second
  bool ownDevice = false;       // the root is this machine's own device (the default root)
  bool startHidden = false;     // the desktop window starts in the desktop's tray
  std::vector<std::string> programArgs;
};

// Boots the subsystems in order: files, registry, kernel objects, windows and shell,
// telephony, phone. False (with one line on stderr) when the device cannot start.
bool bootDevice(const DeviceOptions& options);
// Ends the subsystems in reverse order; the device can then be booted again.
void shutdownDevice();
bool deviceBooted();
const DeviceOptions& deviceOptions();

}  // namespace platform
