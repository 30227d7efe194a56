#pragma once
// Where the device's file system lies on the host.

#include <filesystem>
#include <optional>
#include <string_view>

namespace platform {

// From now on device paths resolve under root.
void setDeviceRoot(const std::filesystem::path& root);
// Back to host paths (the command-line tool's mode).
void clearDeviceRoot();
// The current root, or null while paths are host paths.
const std::filesystem::path* deviceRoot();

// The host path of a device path (or of a host path while no root is set); nullopt when the
// path would leave the device root or cannot be represented.
std::optional<std::filesystem::path> resolvePath(std::u16string_view path);

}  // namespace platform
