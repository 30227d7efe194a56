#pragma once
// A store of the device that cannot be read is kept, not lost: it moves to the first free
// name <file>.damaged, <file>.damaged-2, ..., with the SQLite journal beside it, and a fresh
// store takes its place.

#include <filesystem>
#include <optional>

namespace platform::files {

// The name the file now has, or nullopt when it could not be moved.
std::optional<std::filesystem::path> keepDamagedAside(const std::filesystem::path& file);

}  // namespace platform::files
