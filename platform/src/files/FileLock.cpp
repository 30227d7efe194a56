#include "platform/FileLock.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <string_view>
#include <vector>

#include "platform/FileSystem.h"

namespace platform {
namespace {

struct HeldSlot {
  std::string host;
  std::int64_t slot;
  int fd;
  int depth;
};

// Each slot has a descriptor of its own: the lock belongs to the open file, so closing it
// releases exactly that slot, and two threads never share one.
thread_local std::vector<HeldSlot> heldSlots;

HeldSlot* find(const std::string& host, std::int64_t slot) {
  for (HeldSlot& held : heldSlots) {
    if (held.host == host && held.slot == slot) return &held;
  }
  return nullptr;
}

int lockSlot(int fd, std::int64_t slot) {
  struct flock range {};
  range.l_type = F_WRLCK;
  range.l_whence = SEEK_SET;
  range.l_start = static_cast<off_t>(slot);
  range.l_len = 1;
  while (::fcntl(fd, F_OFD_SETLKW, &range) != 0) {
    if (errno != EINTR) return errno;
  }
  return 0;
}

}  // namespace

FileLock::FileLock(LPCWSTR path, std::int64_t slot) {
  std::optional<std::filesystem::path> host =
      path == nullptr ? std::nullopt : resolvePath(std::u16string_view(path));
  if (!host || slot < 0) {
    error_ = EINVAL;
    return;
  }
  host_ = host->string();
  slot_ = slot;
  if (HeldSlot* held = find(host_, slot_)) {
    ++held->depth;
    held_ = true;
    return;
  }
  int fd = ::open(host->c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666);
  if (fd < 0) {
    error_ = errno;
    return;
  }
  // Every user who may write the data takes turns on the same file, whoever made it.
  struct stat st {};
  if (::fstat(fd, &st) == 0 && st.st_uid == ::geteuid() && (st.st_mode & 0666) != 0666) ::fchmod(fd, 0666);
  error_ = lockSlot(fd, slot);
  if (error_ != 0) {
    ::close(fd);
    return;
  }
  heldSlots.push_back({host_, slot, fd, 1});
  held_ = true;
}

FileLock::~FileLock() {
  if (!held_) return;
  HeldSlot* slot = find(host_, slot_);
  if (slot == nullptr || --slot->depth > 0) return;
  int saved = errno;
  ::close(slot->fd);
  errno = saved;
  heldSlots.erase(heldSlots.begin() + (slot - heldSlots.data()));
}

}  // namespace platform
