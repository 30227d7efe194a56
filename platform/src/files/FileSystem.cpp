/*
 * Turns device paths into host paths below one root folder. setDeviceRoot keeps the root and the
 * case rule in file-wide variables that the other functions read; with no root set, a path is
 * taken as a host path instead. resolveDevicePath splits a path into names and walks them from the
 * root, stopping at unacceptable names and symbolic links, and reports whether the target was
 * found, is missing or lacks its parent. resolvePath, namedHostPath and refusalError build on that
 * walk, the last two to explain a path the walk has refused.
 */
#include "platform/FileSystem.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <memory>
#include <system_error>
#include <vector>

#include "files/DevicePath.h"
#include "files/NameFolding.h"
#include "platform/Utf.h"

namespace platform {
namespace {

// Empty means that no device root is set: paths then go through resolveHostPath, and the choice of
// separators changes with it.
std::optional<std::filesystem::path> currentRoot;
NameMatching currentMatching = NameMatching::ignoringCase;

constexpr char16_t separator = u'\\';

struct DirCloser {
  void operator()(DIR* d) const noexcept { closedir(d); }
};

// The device's file system has no names with these characters; '/' would also be a host
// separator inside one name.
constexpr std::u16string_view forbiddenInNames = u"/<>:\"|?*";

// Refusing "." and ".." keeps a path from climbing above the root: "\a\..\..\x" fails at its first
// "..". Backslash is not in the forbidden set because the caller has already split the path on it.
bool acceptableName(std::u16string_view name) {
  if (name == u"." || name == u"..") return false;
  if (name.find_first_of(forbiddenInNames) != std::u16string_view::npos) return false;
  for (char16_t c : name) {
    if (c < 0x20) return false;
  }
  // An unpaired surrogate does not survive conversion to UTF-8, so the host name would no longer
  // stand for this device name.
  return files::wellFormed(name);
}

// The entry of folder whose name equals name without regard to case; the first in byte order
// when several differ only in case, so that the choice does not depend on the folder's order.
std::optional<std::string> findNoCase(const std::filesystem::path& folder, std::u16string_view name) {
  std::unique_ptr<DIR, DirCloser> dir(opendir(folder.c_str()));
  if (!dir) return std::nullopt;
  const std::u16string wanted = files::foldName(name);
  std::optional<std::string> best;
  while (dirent* entry = readdir(dir.get())) {
    std::string_view host = entry->d_name;
    if (host == "." || host == "..") continue;
    std::u16string deviceName;
    if (!files::deviceNameOf(host, deviceName)) continue;
    if (files::foldName(deviceName) != wanted) continue;
    // With "README" and "Readme" in the folder, a request for "readme" gives "README", since 'E'
    // (0x45) sorts before 'e' (0x65).
    if (!best || host < *best) best = std::string(host);
  }
  return best;
}

enum class Lookup { found, absent, notFolder, link };

// lstat looks at the entry itself, so a link is reported as a link and not as its target. Failures
// other than ENOENT end as notFolder, such as ENOTDIR when a regular file stands in the middle of
// the path.
Lookup inspect(const std::filesystem::path& path) {
  struct stat st {};
  if (lstat(path.c_str(), &st) == 0) return S_ISLNK(st.st_mode) ? Lookup::link : Lookup::found;
  return errno == ENOENT ? Lookup::absent : Lookup::notFolder;
}

files::ResolvedPath resolveHostPath(std::u16string_view path, bool inspectLast) {
  files::ResolvedPath out;
  out.host = std::filesystem::path(toUtf8(path));
  if (!files::wellFormed(path)) return out;
  if (!inspectLast) {
    out.state = files::PathState::found;
    out.lastInspected = false;
    return out;
  }
  // stat follows links here, unlike the walk below a device root. A link whose target is gone
  // therefore counts as missing when its parent is a folder.
  struct stat st {};
  if (stat(out.host.c_str(), &st) == 0) {
    out.state = files::PathState::found;
    return out;
  }
  // A bare name such as "a.txt" has no parent part, so the current folder is checked for it.
  const std::filesystem::path parent = out.host.has_parent_path() ? out.host.parent_path() : ".";
  const bool parentIsFolder = stat(parent.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
  out.state = parentIsFolder ? files::PathState::missing : files::PathState::parentMissing;
  return out;
}

}  // namespace

void setDeviceRoot(const std::filesystem::path& root, NameMatching matching) {
  currentMatching = matching;
  // The root itself may be reached through a link; it is resolved once, here.
  std::error_code ec;
  // The weak form accepts a root whose last folders do not exist yet. If resolving fails, the root
  // is kept as it was given.
  std::filesystem::path real = std::filesystem::weakly_canonical(std::filesystem::absolute(root, ec), ec);
  currentRoot = ec ? root : real;
}

void clearDeviceRoot() {
  currentRoot.reset();
  currentMatching = NameMatching::ignoringCase;
}

// The pointer leads into currentRoot: clearDeviceRoot ends its validity, and a later setDeviceRoot
// changes what it shows.
const std::filesystem::path* deviceRoot() { return currentRoot ? &*currentRoot : nullptr; }

NameMatching deviceNameMatching() { return currentMatching; }

// Only a refused path gives nullopt. A missing target still yields its host path, so a caller can
// go on to create it.
std::optional<std::filesystem::path> resolvePath(std::u16string_view path) {
  files::ResolvedPath resolved = files::resolveDevicePath(path);
  if (resolved.state == files::PathState::refused) return std::nullopt;
  return std::move(resolved.host);
}

// When the whole path is refused, the folder is resolved alone and the last name added without a
// look at it. This gives a host path even for a link, which the walk itself refuses.
std::optional<std::filesystem::path> namedHostPath(std::u16string_view path) {
  if (std::optional<std::filesystem::path> host = resolvePath(path)) return host;
  std::size_t cut = path.find_last_of(currentRoot ? u"\\" : u"/");
  if (cut == std::u16string_view::npos || cut + 1 >= path.size()) return std::nullopt;
  std::u16string_view last = path.substr(cut + 1);
  if (last == u"." || last == u".." || last.find(u'/') != std::u16string_view::npos) return std::nullopt;
  // A cut at 0 keeps the separator as the folder, so "\x" resolves the root and not an empty path.
  std::optional<std::filesystem::path> folder = resolvePath(cut == 0 ? path.substr(0, 1) : path.substr(0, cut));
  if (!folder) return std::nullopt;
  return *folder / std::filesystem::path(toUtf8(std::u16string(last)));
}

// ELOOP is given only when the last name is itself a link. A link further up makes namedHostPath
// fail too, so that case ends as EACCES, like a forbidden name.
int refusalError(std::u16string_view path) {
  std::optional<std::filesystem::path> named = namedHostPath(path);
  struct stat st {};
  return named && ::lstat(named->c_str(), &st) == 0 && S_ISLNK(st.st_mode) ? ELOOP : EACCES;
}

std::optional<std::filesystem::path> runFolder() {
  if (!currentRoot) return std::nullopt;
  return *currentRoot / ".run";
}

namespace files {

ResolvedPath resolveDevicePath(std::u16string_view path, bool inspectLast) {
  ResolvedPath out;
  // The host calls take terminated strings, so a null inside the path would cut it short and name
  // another file.
  if (path.find(u'\0') != std::u16string_view::npos) return out;
  if (!currentRoot) return resolveHostPath(path, inspectLast);

  // Backslashes separate names, empty names (doubled separators) count once, and the path
  // starts at the root whether or not it has a leading backslash.
  std::vector<std::u16string_view> names;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find(separator, start);
    if (end == std::u16string_view::npos) end = path.size();
    std::u16string_view name = path.substr(start, end - start);
    if (!name.empty()) {
      if (!acceptableName(name)) return out;
      names.push_back(name);
    }
    start = end + 1;
  }

  std::filesystem::path host = *currentRoot;
  // The index of the first name that does not exist; names.size() means that none is missing.
  std::size_t firstMissing = names.size();
  bool blocked = false;  // a file stands where a folder is needed
  for (std::size_t i = 0; i < names.size(); ++i) {
    // Nothing can exist below a missing name, so the rest is added as spelled, without asking the
    // host.
    if (firstMissing < i) {
      host /= toUtf8(names[i]);
      continue;
    }
    const std::string exact = toUtf8(names[i]);
    // Without inspection the last name is neither matched for case nor checked for being a link or
    // existing. If its folders exist the state becomes found, and lastInspected tells the caller
    // how little that says.
    if (!inspectLast && i + 1 == names.size()) {
      host /= exact;
      out.lastInspected = false;
      continue;
    }
    // The exact spelling goes first: it wins over names that differ only in case and saves reading
    // the folder.
    Lookup state = inspect(host / exact);
    if (state == Lookup::link) return out;
    if (state == Lookup::found) {
      host /= exact;
      continue;
    }
    if (state == Lookup::notFolder) {
      blocked = true;
      firstMissing = i;
      host /= exact;
      continue;
    }
    std::optional<std::string> match;
    if (currentMatching == NameMatching::ignoringCase) match = findNoCase(host, names[i]);
    if (match) {
      // The exact spelling was absent, so the entry found by folding has not been checked for
      // being a link yet.
      if (inspect(host / *match) == Lookup::link) return out;
      host /= *match;
      continue;
    }
    firstMissing = i;
    host /= exact;
  }

  out.host = std::move(host);
  // For three names, firstMissing 3 is found, 2 is missing, and 0 or 1 is parentMissing. In
  // "\f.txt\x" with f.txt a file, firstMissing is 1 of 2, which alone would read as missing;
  // blocked turns it into parentMissing.
  if (firstMissing == names.size())
    out.state = PathState::found;
  else if (!blocked && firstMissing + 1 == names.size())
    out.state = PathState::missing;
  else
    out.state = PathState::parentMissing;
  return out;
}

SplitPath splitLastName(std::u16string_view path) {
  // The folder part keeps its separator: "\a\*.txt" splits into "\a\" and "*.txt". Below a device
  // root '/' does not separate names; without one both signs do.
  std::size_t cut = path.find_last_of(currentRoot ? std::u16string_view(u"\\") : std::u16string_view(u"\\/"));
  if (cut == std::u16string_view::npos) return {{}, path};
  return {path.substr(0, cut + 1), path.substr(cut + 1)};
}

}  // namespace files
}  // namespace platform
