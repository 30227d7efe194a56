#pragma once
// Resolution of a device path to its host path, with the outcome that the file functions
// turn into the device's error codes.

#include <filesystem>
#include <string_view>

namespace platform::files {

enum class PathState {
  found,          // the whole path exists (host is its real spelling)
  missing,        // its folder exists, the last name does not (a file may be created there)
  parentMissing,  // a folder on the way is missing or is no folder
  refused,        // it would leave the device root or cannot be a device path
};

struct ResolvedPath {
  PathState state = PathState::refused;
  std::filesystem::path host;
  // False when the last name was taken as spelled without looking it up (state found).
  bool lastInspected = true;
};

// With inspectLast false, the last name is not looked up: the caller opens it as spelled and
// resolves again in full only when that fails.
ResolvedPath resolveDevicePath(std::u16string_view path, bool inspectLast = true);

// The path's last component and the folder before it ("\a\b*.*" gives "\a" and "b*.*").
struct SplitPath {
  std::u16string_view folder;
  std::u16string_view name;
};
SplitPath splitLastName(std::u16string_view path);

}  // namespace platform::files
