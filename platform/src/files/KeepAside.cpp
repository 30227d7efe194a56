/*
 * Moves a damaged file and its journal to a free name by renaming them within their folder.
 */
#include "files/KeepAside.h"

#include <sys/stat.h>

#include <cstdio>
#include <string>

namespace platform::files {
namespace {

constexpr char damagedSuffix[] = ".damaged";
constexpr char journalSuffix[] = "-journal";

// lstat makes a dangling link count as a taken name too.
bool hostEntryExists(const std::filesystem::path& path) {
  struct stat st {};
  return lstat(path.c_str(), &st) == 0;
}

std::filesystem::path withSuffix(const std::filesystem::path& path, const std::string& suffix) {
  return std::filesystem::path(path.string() + suffix);
}

}  // namespace

std::optional<std::filesystem::path> keepDamagedAside(const std::filesystem::path& file) {
  for (int n = 1; n < 1000; ++n) {
    const std::filesystem::path kept =
        withSuffix(file, n == 1 ? std::string(damagedSuffix) : std::string(damagedSuffix) + "-" + std::to_string(n));
    // Both names must be free, because rename silently replaces an existing target and would
    // destroy an earlier damaged copy. After 999 taken names the search gives up and the file
    // stays where it is.
    if (hostEntryExists(kept) || hostEntryExists(withSuffix(kept, journalSuffix))) continue;
    if (std::rename(file.c_str(), kept.c_str()) != 0) return std::nullopt;
    const std::filesystem::path journal = withSuffix(file, journalSuffix);
    if (hostEntryExists(journal)) std::rename(journal.c_str(), withSuffix(kept, journalSuffix).c_str());
    return kept;
  }
  return std::nullopt;
}

}  // namespace platform::files
