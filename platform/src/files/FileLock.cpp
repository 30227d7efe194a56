#include "platform/FileLock.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "platform/FileFaults.h"
#include "platform/FileSystem.h"

namespace platform {
namespace {

struct HeldSlot {
  std::string host;
  std::int64_t slot;
  int fd;
  int depth;
  pid_t process;  // a child forked meanwhile holds nothing
};

// Each slot has a descriptor of its own: the lock belongs to the open file, so closing it
// releases exactly that slot, and two threads never share one.
thread_local std::vector<HeldSlot> heldSlots;

HeldSlot* find(const std::string& host, std::int64_t slot) {
  for (HeldSlot& held : heldSlots) {
    if (held.host == host && held.slot == slot && held.process == ::getpid()) return &held;
  }
  return nullptr;
}

constexpr int noticeAfterMilliseconds = 1000;
constexpr int pollMilliseconds = 20;
int waitLimit = 10000;

struct flock slotRange(short type, std::int64_t slot) {
  struct flock range {};
  range.l_type = type;
  range.l_whence = SEEK_SET;
  range.l_start = static_cast<off_t>(slot);
  range.l_len = 1;
  return range;
}

// The process holding the slot where the system tells (a lock of the open file's kind names
// none), else 0.
long holderOf(int fd, std::int64_t slot) {
  struct flock range = slotRange(F_WRLCK, slot);
  if (::fcntl(fd, F_GETLK, &range) != 0 || range.l_type == F_UNLCK || range.l_pid <= 0) return 0;
  return range.l_pid;
}

void noticeWaiting(const std::string& host, long holder) {
  std::string line = std::string(program_invocation_short_name) + ": waiting for the writers' lock " + host;
  line += holder > 0 ? ", held by process " + std::to_string(holder) : ", held by another process";
  line += "\n";
  std::fputs(line.c_str(), stderr);
  std::fflush(stderr);
}

// Takes the slot, waiting for another process's lock at most waitLimit milliseconds.
int lockSlot(int fd, std::int64_t slot, const std::string& host, long& holder) {
  struct timespec pause {0, pollMilliseconds * 1000000L};
  bool told = false;
  for (int waited = 0;; waited += pollMilliseconds) {
    struct flock range = slotRange(F_WRLCK, slot);
    if (::fcntl(fd, F_OFD_SETLK, &range) == 0) return 0;
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EACCES) return errno;
    long now = holderOf(fd, slot);
    if (now > 0) holder = now;
    if (waited >= waitLimit) return EWOULDBLOCK;
    if (!told && waited >= noticeAfterMilliseconds) {
      noticeWaiting(host, holder);
      told = true;
    }
    ::nanosleep(&pause, nullptr);
  }
}

// The folder's owner, and its mode without execute and write bits for others than the
// owner: the lock guards data that only its owner writes.
struct FolderTerms {
  uid_t uid = ::geteuid();
  gid_t gid = ::getegid();
  mode_t mode = 0644;
};

FolderTerms folderTerms(const std::filesystem::path& host) {
  FolderTerms terms;
  struct stat folder {};
  if (::stat(host.parent_path().empty() ? "." : host.parent_path().c_str(), &folder) == 0) {
    terms.uid = folder.st_uid;
    terms.gid = folder.st_gid;
    terms.mode = (folder.st_mode & 0644) | 0600;
  }
  return terms;
}

// Opens the lock file, making it when missing; refuses a link at its name and a file of
// another user than this process's and the folder's owner.
int openLockFile(const std::filesystem::path& host, int& error, long& owner) {
  const FolderTerms terms = folderTerms(host);
  int fd = ::open(host.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, terms.mode);
  if (fd >= 0) {
    if (terms.uid != ::geteuid() || terms.gid != ::getegid()) (void)::fchown(fd, terms.uid, terms.gid);
    ::fchmod(fd, terms.mode);
    return fd;
  }
  if (errno != EEXIST) {
    error = errno;
    return -1;
  }
  fd = ::open(host.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) {
    error = errno;
    return -1;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || (st.st_uid != ::geteuid() && st.st_uid != terms.uid)) {
    error = EPERM;
    owner = static_cast<long>(st.st_uid);
    ::close(fd);
    return -1;
  }
  // Lock files of earlier versions were open to every user.
  if ((st.st_mode & 07777 & ~terms.mode) != 0) ::fchmod(fd, (st.st_mode & terms.mode) | 0600);
  return fd;
}

}  // namespace

FileLock::FileLock(LPCWSTR path, std::int64_t slot) {
  std::optional<std::filesystem::path> host =
      path == nullptr ? std::nullopt : namedHostPath(std::u16string_view(path));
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
  // Taking a lock is a step of its own, at which another writer may come first.
  if (FileFaults::shouldFail(FileOperation::lock)) {
    error_ = errno;
    return;
  }
  int fd = openLockFile(*host, error_, owner_);
  if (fd < 0) return;
  error_ = lockSlot(fd, slot, host_, holder_);
  if (error_ != 0) {
    ::close(fd);
    return;
  }
  heldSlots.push_back({host_, slot, fd, 1, ::getpid()});
  held_ = true;
}

std::string FileLock::reason() const {
  if (error_ == EWOULDBLOCK) {
    std::string who = holder_ > 0 ? "process " + std::to_string(holder_) : std::string("another process");
    return "held by " + who + " for more than " + std::to_string((waitLimit + 999) / 1000) +
           " seconds; try again once it has finished";
  }
  if (error_ == EPERM && owner_ >= 0) {
    struct passwd* user = ::getpwuid(static_cast<uid_t>(owner_));
    std::string name = user != nullptr ? std::string(user->pw_name) + " (" + std::to_string(owner_) + ")"
                                       : std::to_string(owner_);
    return "the lock file belongs to user " + name + ", neither the data folder's owner nor this user; remove it";
  }
  if (error_ == ELOOP) return "a symbolic link stands at the lock file's name";
  return error_ == 0 ? std::string() : std::string(std::strerror(error_));
}

int FileLock::waitLimitMilliseconds() { return waitLimit; }

void FileLock::setWaitLimit(int milliseconds) { waitLimit = milliseconds < 0 ? 0 : milliseconds; }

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
