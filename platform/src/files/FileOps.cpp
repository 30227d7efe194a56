/*
 * The steps from which callers build durable file changes: write, flush and sync, then rename,
 * link or remove by device path. Changes of a name are followed by a sync of the folder, since
 * syncing a file does not secure its name. Most changing steps first ask FileFaults, so a failure
 * can be made to happen just before the real call.
 */
#include "platform/FileOps.h"

#include <cerrno>
#include <cstdio>
#include <string_view>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/FileFaults.h"
#include "platform/FileSystem.h"

namespace platform {
namespace {

std::u16string_view viewOf(LPCWSTR path) { return path == nullptr ? std::u16string_view() : std::u16string_view(path); }

// Makes a rename durable; a folder that cannot be opened is left to the file system.
void syncFolder(const std::filesystem::path& folder) {
  // The sync is a best effort after a change that has already succeeded, so its own errors must
  // not reach the caller's errno.
  int saved = errno;
  int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
  errno = saved;
}

// A file put in place of another keeps the other's mode and, where this process may give
// them, its owner and group: a rewrite must not open a private file to others, nor take it
// from its owner.
void keepAttributes(const std::filesystem::path& from, const std::filesystem::path& to) {
  int saved = errno;
  struct stat target {};
  struct stat source {};
  if (::lstat(to.c_str(), &target) == 0 && S_ISREG(target.st_mode) && ::lstat(from.c_str(), &source) == 0 &&
      S_ISREG(source.st_mode) && (source.st_dev != target.st_dev || source.st_ino != target.st_ino)) {
    // Owner before mode, because a change of owner can clear the set-user-ID and set-group-ID
    // bits. Where the owner may not be given, the group alone is tried; -1 leaves the owner as it
    // is.
    if (source.st_uid != target.st_uid || source.st_gid != target.st_gid) {
      if (::lchown(from.c_str(), target.st_uid, target.st_gid) != 0) ::lchown(from.c_str(), static_cast<uid_t>(-1), target.st_gid);
    }
    ::chmod(from.c_str(), target.st_mode & 07777);
  }
  errno = saved;
}

}  // namespace

bool writeAll(FILE* file, const void* data, std::size_t size) {
  if (file == nullptr) return false;
  if (FileFaults::shouldFail(FileOperation::write)) return false;
  return std::fwrite(data, 1, size, file) == size;
}

bool flushAndSync(FILE* file) {
  if (file == nullptr) return false;
  // fflush hands the stream's buffer to the system and fsync then writes it to the device; the
  // other way round the buffered bytes would be missed.
  if (FileFaults::shouldFail(FileOperation::flush) || std::fflush(file) != 0) return false;
  if (FileFaults::shouldFail(FileOperation::sync) || ::fsync(::fileno(file)) != 0) return false;
  return true;
}

bool replaceFile(LPCWSTR from, LPCWSTR to) {
  auto source = resolvePath(viewOf(from));
  auto target = resolvePath(viewOf(to));
  if (!source || !target || from == nullptr || to == nullptr) {
    errno = from == nullptr || to == nullptr ? EINVAL : refusalError(source ? viewOf(to) : viewOf(from));
    return false;
  }
  if (FileFaults::shouldFail(FileOperation::rename)) return false;
  // Before the rename, so the target's name never shows the new content with the wrong mode.
  keepAttributes(*source, *target);
  if (std::rename(source->c_str(), target->c_str()) != 0) return false;
  syncFolder(target->parent_path());
  return true;
}

bool linkFile(LPCWSTR from, LPCWSTR to) {
  auto source = resolvePath(viewOf(from));
  auto target = resolvePath(viewOf(to));
  if (!source || !target || from == nullptr || to == nullptr) {
    errno = ENOENT;
    return false;
  }
  if (FileFaults::shouldFail(FileOperation::link)) return false;
  // Unlike a rename, link fails when the target exists, so nothing is overwritten.
  if (::link(source->c_str(), target->c_str()) != 0) return false;
  syncFolder(target->parent_path());
  return true;
}

bool removeFile(LPCWSTR path) {
  auto host = resolvePath(viewOf(path));
  if (!host || path == nullptr) {
    errno = path == nullptr ? EINVAL : refusalError(viewOf(path));
    return false;
  }
  if (FileFaults::shouldFail(FileOperation::remove)) return false;
  // A file already gone counts as removed, so a cleanup can be repeated.
  if (std::remove(host->c_str()) != 0) return errno == ENOENT;
  syncFolder(host->parent_path());
  return true;
}

bool truncateFile(FILE* file, std::int64_t size) {
  // Flushed first, or bytes still buffered would be written after the cut and could lengthen the
  // file again.
  if (file == nullptr || size < 0 || std::fflush(file) != 0) return false;
  return ::ftruncate(::fileno(file), static_cast<off_t>(size)) == 0;
}

std::size_t readAt(FILE* file, std::int64_t offset, void* data, std::size_t size) {
  if (file == nullptr || offset < 0) return 0;
  int fd = ::fileno(file);
  std::size_t done = 0;
  auto* bytes = static_cast<unsigned char*>(data);
  while (done < size) {
    // A short read is continued: if 60 of 100 bytes arrive, the next call asks for 40 at offset +
    // 60. The result is below size only at the end of the file or on an error. pread leaves the
    // file position alone.
    ssize_t got = ::pread(fd, bytes + done, size - done, static_cast<off_t>(offset + done));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    done += static_cast<std::size_t>(got);
  }
  return done;
}

std::int64_t fileSize(FILE* file) {
  if (file == nullptr) return -1;
  struct stat st {};
  if (::fstat(::fileno(file), &st) != 0) return -1;
  return static_cast<std::int64_t>(st.st_size);
}

}  // namespace platform
