#include "device/files.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>
#include <string>

#include "files/DevicePath.h"
#include "files/NameFolding.h"
#include "platform/FileFaults.h"
#include "platform/FileSystem.h"

namespace {

// A failed open says why in errno, as the C library's does.
FILE* failWith(int error) {
  errno = error;
  return nullptr;
}

struct OpenMode {
  std::string text;
  int flags = 0;
  bool creates = false;
};

// "r", "w" or "a", then at most one each of '+', 'b' and 't'.
std::optional<OpenMode> parseMode(std::u16string_view mode) {
  if (mode.empty() || mode.size() > 3) return std::nullopt;
  OpenMode out;
  bool plus = false, binary = false, textMode = false;
  for (std::size_t i = 1; i < mode.size(); ++i) {
    bool* seen = mode[i] == u'+' ? &plus : mode[i] == u'b' ? &binary : mode[i] == u't' ? &textMode : nullptr;
    if (seen == nullptr || *seen) return std::nullopt;
    *seen = true;
  }
  switch (mode[0]) {
    case u'r': out.flags = plus ? O_RDWR : O_RDONLY; break;
    case u'w': out.flags = (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_TRUNC; out.creates = true; break;
    case u'a': out.flags = (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND; out.creates = true; break;
    default: return std::nullopt;
  }
  for (char16_t c : mode) out.text.push_back(static_cast<char>(c));
  return out;
}

}  // namespace

FILE* _wfopen(LPCWSTR path, LPCWSTR mode) {
  if (path == nullptr) return failWith(EINVAL);
  std::optional<OpenMode> parsed = parseMode(platform::files::wideView(mode));
  if (!parsed) return failWith(EINVAL);
  if (platform::FileFaults::shouldFail(platform::FileOperation::open)) return nullptr;
  // A file that must exist is opened as spelled first: the open itself tells whether it is
  // there, and only an absent name is looked for in another case.
  const std::u16string_view wide = platform::files::wideView(path);
  platform::files::ResolvedPath resolved = platform::files::resolveDevicePath(wide, parsed->creates);
  using platform::files::PathState;
  if (resolved.state == PathState::refused) return failWith(platform::refusalError(wide));
  if (resolved.state == PathState::parentMissing) return failWith(ENOENT);
  if (resolved.state == PathState::missing && !parsed->creates) return failWith(ENOENT);

  // The last name is opened without following a link, so that no link placed after the
  // path was resolved leads outside the device.
  const bool rooted = platform::deviceRoot() != nullptr;
  const int flags = parsed->flags | (rooted ? O_NOFOLLOW : 0) | O_CLOEXEC;
  int fd = open(resolved.host.c_str(), flags, 0666);
  if (fd < 0 && errno == ENOENT && !resolved.lastInspected && rooted &&
      platform::deviceNameMatching() == platform::NameMatching::ignoringCase) {
    resolved = platform::files::resolveDevicePath(wide);
    if (resolved.state != PathState::found) return failWith(ENOENT);
    fd = open(resolved.host.c_str(), flags, 0666);
  }
  if (fd < 0) return nullptr;
  // A folder opens only for reading; opening one for writing fails by itself.
  struct stat st {};
  if ((parsed->flags & O_ACCMODE) == O_RDONLY && (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode))) {
    close(fd);
    return failWith(EISDIR);
  }
  FILE* stream = fdopen(fd, parsed->text.c_str());
  if (stream == nullptr) {
    int saved = errno;
    close(fd);
    errno = saved;
  }
  return stream;
}

namespace device {

void FileCloser::operator()(FILE* f) const noexcept {
  if (f != nullptr) std::fclose(f);
}

}  // namespace device
