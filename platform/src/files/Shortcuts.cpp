/*
 * Creates and reads shortcut files and names the device's special folders. A shortcut holds the
 * length of its target, a mark and the target as UTF-8; shortcutText builds that form and
 * readShortcutTarget takes it apart. SHCreateShortcut puts the file in place through a temporary
 * one and then calls the listener set with onShortcutsChanged.
 */
#include "device/shortcuts.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>

#include "device/winbase.h"
#include "files/DevicePath.h"
#include "files/NameFolding.h"
#include "files/ShortcutChanges.h"
#include "platform/FileFaults.h"
#include "platform/Shortcut.h"
#include "platform/Utf.h"

namespace {

using platform::files::PathState;

struct SpecialFolder {
  int id;
  std::u16string_view path;
};

constexpr SpecialFolder specialFolders[] = {
    {CSIDL_PROGRAMS, u"\\Windows\\Start Menu\\Programs"},
    {CSIDL_PERSONAL, u"\\My Documents"},
    {CSIDL_STARTUP, u"\\Windows\\StartUp"},
    {CSIDL_WINDOWS, u"\\Windows"},
    {CSIDL_PROGRAM_FILES, u"\\Program Files"},
};

constexpr char countMark = '#';
void (*shortcutsChanged)() = nullptr;
constexpr std::size_t largestShortcut = 4096;


// Creates each folder from the top down: for "\Windows\StartUp" first "\Windows", then the whole
// path, when find returns npos and substr takes everything. The search starts at 1 to pass over
// the leading backslash. A folder that already exists is no failure.
bool makeFolders(std::u16string_view path) {
  for (std::size_t cut = path.find(u'\\', 1); ; cut = path.find(u'\\', cut + 1)) {
    const std::u16string prefix(path.substr(0, cut));
    if (!CreateDirectory(prefix.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) return false;
    if (cut == std::u16string_view::npos) return true;
  }
}

// write may take only part of the bytes, so it is repeated from where it stopped. An interrupted
// call is tried again, and a result of 0 counts as failure, which keeps the loop from running
// forever.
bool writeAll(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// The new file is written beside the old one and renamed over it, so that a reader sees the
// old shortcut or the new one, never half of one.
bool replaceFile(const std::filesystem::path& host, const std::string& bytes) {
  std::filesystem::path temporary = host;
  // The temporary file, ".a.lnk.new" for "a.lnk", lies in the same folder because rename cannot
  // cross file systems.
  temporary.replace_filename("." + host.filename().string() + ".new");
  using platform::FileFaults;
  using platform::FileOperation;
  // O_TRUNC empties a temporary file left by an interrupted run, and O_NOFOLLOW makes the open
  // fail if a link has taken its name.
  int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  // The bytes are synced before the rename; otherwise a crash could leave the final name on a file
  // without its content. FileFaults can make each step count as failed.
  bool ok = !FileFaults::shouldFail(FileOperation::write) && writeAll(fd, bytes) &&
            !FileFaults::shouldFail(FileOperation::sync) && fsync(fd) == 0;
  // close stands first in the condition so that the descriptor is closed even after a failed
  // write.
  ok = close(fd) == 0 && ok;
  ok = ok && !FileFaults::shouldFail(FileOperation::rename) && rename(temporary.c_str(), host.c_str()) == 0;
  if (!ok) unlink(temporary.c_str());
  return ok;
}

}  // namespace

BOOL SHGetSpecialFolderPath(HWND, LPWSTR path, int folder, BOOL create) {
  if (path == nullptr) return FALSE;
  for (const SpecialFolder& special : specialFolders) {
    if (special.id != folder) continue;
    if (create && !makeFolders(special.path)) return FALSE;
    // copy writes no terminator, so the next line adds it at the same capped length.
    special.path.copy(path, MAX_PATH - 1);
    path[std::min<std::size_t>(special.path.size(), MAX_PATH - 1)] = 0;
    return TRUE;
  }
  return FALSE;
}

BOOL SHCreateShortcut(LPCWSTR shortcutPath, LPCWSTR target) {
  if (shortcutPath == nullptr || target == nullptr || target[0] == 0) return FALSE;
  platform::files::ResolvedPath resolved = platform::files::resolveDevicePath(platform::files::wideView(shortcutPath));
  // An existing shortcut may be replaced and a new one made, but the folder has to be there
  // already.
  if (resolved.state != PathState::found && resolved.state != PathState::missing) return FALSE;
  struct stat st {};
  if (resolved.state == PathState::found && (lstat(resolved.host.c_str(), &st) != 0 || !S_ISREG(st.st_mode))) return FALSE;
  if (!replaceFile(resolved.host, platform::shortcutText(platform::files::wideView(target)))) return FALSE;
  platform::files::noteShortcutsChanged();
  return TRUE;
}

namespace platform {

// The count is in UTF-16 units, not in UTF-8 bytes: "\a.exe" is stored as "6#\a.exe".
std::string shortcutText(std::u16string_view target) {
  return std::to_string(target.size()) + countMark + toUtf8(target);
}

std::optional<std::u16string> readShortcutTarget(std::u16string_view shortcutPath) {
  files::ResolvedPath resolved = files::resolveDevicePath(shortcutPath);
  if (resolved.state != PathState::found) return std::nullopt;
  int fd = open(resolved.host.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  // Room for one byte over the limit tells a file of exactly 4096 bytes from a longer one, which
  // is refused below.
  std::string bytes(largestShortcut + 1, '\0');
  std::size_t got = 0;
  while (got < bytes.size()) {
    ssize_t n = read(fd, bytes.data() + got, bytes.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  close(fd);
  if (got > largestShortcut) return std::nullopt;
  bytes.resize(got);

  std::size_t mark = bytes.find(countMark);
  // At least one and at most four digits must precede the mark, so the count stays within 9999 and
  // cannot overflow.
  if (mark == 0 || mark == std::string::npos || mark > 4) return std::nullopt;
  std::size_t count = 0;
  for (std::size_t i = 0; i < mark; ++i) {
    if (bytes[i] < '0' || bytes[i] > '9') return std::nullopt;
    count = count * 10 + static_cast<std::size_t>(bytes[i] - '0');
  }
  std::u16string rest = toUtf16(std::string_view(bytes).substr(mark + 1));
  // Text shorter than its count is refused, and anything beyond the count is dropped: "3#abcdef"
  // gives "abc".
  if (count == 0 || rest.size() < count) return std::nullopt;
  rest.resize(count);
  return rest;
}

// There is one listener: a new one replaces the last, and null turns the announcements off.
void onShortcutsChanged(void (*changed)()) { shortcutsChanged = changed; }

namespace files {

void noteShortcutsChanged() {
  if (shortcutsChanged) shortcutsChanged();
}

}  // namespace files

}  // namespace platform
