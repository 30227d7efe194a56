#pragma once
// Where the device's file system lies on the host.

#include <filesystem>
#include <optional>
#include <string_view>

namespace platform {

// How the names of a device path are matched against the host's names under the root. The
// emulated phone matches without regard to case, as the device does; a host folder used as
// the device's data folder (the command-line tool, the benchmarks) holds only names that the
// program spells itself, so exact matching spares a scan of the folder for every absent name.
enum class NameMatching { ignoringCase, exact };

// From now on device paths resolve under root.
void setDeviceRoot(const std::filesystem::path& root, NameMatching matching = NameMatching::ignoringCase);
// Back to host paths (the command-line tool's mode).
void clearDeviceRoot();
// The current root, or null while paths are host paths.
const std::filesystem::path* deviceRoot();
// How names match under the current root.
NameMatching deviceNameMatching();

// The host path of a device path (or of a host path while no root is set); nullopt when the
// path would leave the device root or cannot be represented.
// Under the root, names match without regard to case when the exact name is absent (also
// the last name of a file to be created), unless the root was set for exact matching; ".", "..", a '/' inside a name and links are refused.
std::optional<std::filesystem::path> resolvePath(std::u16string_view path);

// The host path that a device path names, for messages: as resolvePath, but a last name that
// resolvePath refuses (a link, say) is appended as spelled to its resolved folder.
std::optional<std::filesystem::path> namedHostPath(std::u16string_view path);

// The errno value for a path that resolvePath refuses: ELOOP when a symbolic link stands at
// its last name, else EACCES.
int refusalError(std::u16string_view path);

// The host folder for the device's run-time files (named-mutex locks, sockets of running
// device processes): <root>/.run, made when the device boots; null while no root is set.
std::optional<std::filesystem::path> runFolder();

}  // namespace platform
