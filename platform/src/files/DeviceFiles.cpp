// Deleting files and making and removing folders by device path.
#include "device/winbase.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>

#include "files/DevicePath.h"
#include "files/ShortcutChanges.h"
#include "platform/FileFaults.h"

namespace {

using platform::files::PathState;
using platform::files::ResolvedPath;

BOOL fail(DWORD error) {
  SetLastError(error);
  return FALSE;
}

// Only CreateDirectory passes found, for which a name already there is the failure; DeleteFile and
// RemoveDirectory pass the other states.
BOOL failForState(PathState state) {
  switch (state) {
    case PathState::missing: return fail(ERROR_FILE_NOT_FOUND);
    case PathState::parentMissing: return fail(ERROR_PATH_NOT_FOUND);
    case PathState::refused: return fail(ERROR_ACCESS_DENIED);
    case PathState::found: break;
  }
  return fail(ERROR_ALREADY_EXISTS);
}

DWORD errorOf(int error) {
  switch (error) {
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    default: return ERROR_ACCESS_DENIED;
  }
}

// lstat looks at the name itself, so a symbolic link to a folder counts as no folder here.
bool isFolder(const ResolvedPath& path) {
  struct stat st {};
  return lstat(path.host.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

BOOL DeleteFile(LPCWSTR path) {
  if (path == nullptr) return fail(ERROR_INVALID_PARAMETER);
  ResolvedPath resolved = platform::files::resolveDevicePath(path);
  if (resolved.state != PathState::found) return failForState(resolved.state);
  if (isFolder(resolved)) return fail(ERROR_ACCESS_DENIED);
  if (platform::FileFaults::shouldFail(platform::FileOperation::remove)) return fail(ERROR_ACCESS_DENIED);
  if (unlink(resolved.host.c_str()) != 0) return fail(errorOf(errno));
  // Reached only after the unlink succeeded, so a failed delete notes no change. Lower case lets
  // "A.LNK" match; the unsigned char cast is needed because tolower is undefined for negative
  // values, which bytes above 127 may be.
  std::string extension = resolved.host.extension().string();
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (extension == ".lnk") platform::files::noteShortcutsChanged();
  return TRUE;
}

BOOL CreateDirectory(LPCWSTR path, LPSECURITY_ATTRIBUTES) {
  if (path == nullptr) return fail(ERROR_INVALID_PARAMETER);
  ResolvedPath resolved = platform::files::resolveDevicePath(path);
  if (resolved.state != PathState::missing) return failForState(resolved.state);
  // Another process may take the name after it was resolved as missing. EEXIST is picked out here
  // because errorOf would turn it into access denied.
  if (mkdir(resolved.host.c_str(), 0777) != 0) return fail(errno == EEXIST ? ERROR_ALREADY_EXISTS : errorOf(errno));
  return TRUE;
}

BOOL RemoveDirectory(LPCWSTR path) {
  if (path == nullptr) return fail(ERROR_INVALID_PARAMETER);
  ResolvedPath resolved = platform::files::resolveDevicePath(path);
  if (resolved.state != PathState::found) return failForState(resolved.state);
  if (!isFolder(resolved)) return fail(ERROR_PATH_NOT_FOUND);
  // rmdir removes empty folders only; for one with entries its error has no case in errorOf and
  // comes out as access denied.
  if (rmdir(resolved.host.c_str()) != 0) return fail(errorOf(errno));
  return TRUE;
}
