/*
 * Identifies an open index file, derives the name of its cache file and stores data under that
 * name. Storing is best effort: it reports nothing, and a failure leaves any earlier file at the
 * path in place.
 */
#include "directory/CacheFolder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

constexpr time_t unusedFor = 30 * 24 * 3600;
constexpr time_t unfinishedFor = 3600;

std::uint64_t nanoseconds(const timespec& t) {
  return static_cast<std::uint64_t>(t.tv_sec) * 1000000000u + static_cast<std::uint64_t>(t.tv_nsec);
}

// FNV-1a: the name of a data folder's file, not a secret.
std::uint64_t hashOf(const std::string& text) {
  std::uint64_t h = 0xcbf29ce484222325ull;
  for (unsigned char c : text) h = (h ^ c) * 0x100000001b3ull;
  return h;
}

// Makes every folder of path that is missing, for the user alone.
bool makeFolders(const std::string& path) {
  // Starts after the leading slash: for /a/b/c the loop makes /a and /a/b, the last line /a/b/c. A
  // folder that already exists counts as made.
  for (std::size_t at = path.find('/', 1); at != std::string::npos; at = path.find('/', at + 1)) {
    if (::mkdir(path.substr(0, at).c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  return ::mkdir(path.c_str(), 0700) == 0 || errno == EEXIST;
}

// A single write may take only part of the data or be interrupted by a signal, so it goes on until
// nothing is left.
bool writeAll(int fd, const void* data, std::size_t size) {
  const char* at = static_cast<const char*>(data);
  while (size > 0) {
    ssize_t n = ::write(fd, at, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    at += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// Ages files by their modification time. A name that ends in a known suffix is a finished file and
// gets the long limit; one with more after it, as in ".order.a1B2c3", is a leftover of store and
// gets the short one. Other names are not touched.
void prune(const std::string& folder) {
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return;
  const time_t now = ::time(nullptr);
  while (const dirent* e = ::readdir(dir)) {
    const std::string name = e->d_name;
    std::size_t at = std::string::npos;
    std::size_t length = 0;
    for (const char* suffix : {".order", ".inorder"}) {
      if (const std::size_t found = name.find(suffix); found != std::string::npos) {
        at = found;
        length = std::char_traits<char>::length(suffix);
      }
    }
    if (at == std::string::npos) continue;
    const bool unfinished = at + length != name.size();
    struct stat st {};
    if (::fstatat(::dirfd(dir), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) continue;
    if (now - st.st_mtime > (unfinished ? unfinishedFor : unusedFor)) ::unlinkat(::dirfd(dir), name.c_str(), 0);
  }
  ::closedir(dir);
}

}  // namespace

namespace cache {

bool identify(int fd, std::uint64_t* identity) {
  struct stat st {};
  if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return false;
  identity[0] = st.st_dev;
  identity[1] = st.st_ino;
  identity[2] = static_cast<std::uint64_t>(st.st_size);
  identity[3] = nanoseconds(st.st_mtim);
  // The change time also moves when a program sets the modification time back, so such an edit
  // still shows.
  identity[4] = nanoseconds(st.st_ctim);
  return true;
}

std::string folder() {
  const char* cache = std::getenv("XDG_CACHE_HOME");
  // A relative XDG_CACHE_HOME is ignored and HOME is tried instead.
  if (cache != nullptr && cache[0] == '/') return std::string(cache) + "/kestrelcallerbox/order";
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] == '/') return std::string(home) + "/.cache/kestrelcallerbox/order";
  return {};
}

std::string fileFor(INT areaCode, int indexFile, const std::uint64_t* identity, const char* suffix) {
  std::string where = folder();
  if (where.empty()) return {};
  // One file per index file where it lies, made anew when the file changes.
  char link[64];
  // This link leads to the path of the open file. If it cannot be read, device and inode make up
  // the name.
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", indexFile);
  char target[PATH_MAX];
  // readlink writes no terminator, so the length comes from n.
  ssize_t n = ::readlink(link, target, sizeof target - 1);
  std::string name = n > 0 ? std::string(target, static_cast<std::size_t>(n))
                           : std::to_string(identity[0]) + ":" + std::to_string(identity[1]);
  char file[64];
  std::snprintf(file, sizeof file, "/A0%d-%016llx%s", static_cast<int>(areaCode),
                static_cast<unsigned long long>(hashOf(name)), suffix);
  return where + file;
}

void store(const std::string& path, std::initializer_list<Piece> pieces) {
  const std::string where = path.substr(0, path.rfind('/'));
  if (!makeFolders(where)) return;
  prune(where);
  // In the same folder as the target, so that the rename stays within one file system and replaces
  // the file in one step.
  std::string temporary = path + ".XXXXXX";
  int fd = ::mkstemp(temporary.data());
  if (fd < 0) return;
  bool written = true;
  for (const Piece& piece : pieces) written = written && writeAll(fd, piece.data, piece.size);
  // close comes first in the expression so that the descriptor is closed even after a failed
  // write; its own failure counts as well.
  written = ::close(fd) == 0 && written;
  if (!written || ::rename(temporary.c_str(), path.c_str()) != 0) ::unlink(temporary.c_str());
}

}  // namespace cache
