#include "kernel/Mutexes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "device/winbase.h"
#include "platform/DeviceObjects.h"
#include "platform/FileSystem.h"
#include "platform/Utf.h"

namespace platform::kernel {
namespace {

// One mutex object of this process. A named one keeps its lock file open with a shared lock
// for as long as any handle to it is open; another process finds it by failing to take the
// lock exclusively. The lock dies with the process, so no lock is ever left behind. The locks
// belong to the open file, not to the process, so that nothing else of the process that opens
// and closes the same file can drop them.
struct MutexObject {
  std::u16string name;
  int lockFile = -1;
  int ownedCount = 0;

  MutexObject() = default;
  MutexObject(const MutexObject&) = delete;
  MutexObject& operator=(const MutexObject&) = delete;
  ~MutexObject() {
    if (lockFile >= 0) close(lockFile);
  }
};

struct MutexTable {
  std::mutex lock;
  std::map<std::uintptr_t, std::shared_ptr<MutexObject>> handles;
  std::map<std::u16string, std::weak_ptr<MutexObject>> named;
  std::uintptr_t nextHandle = 0x40000000u;
};

MutexTable& table() {
  static MutexTable t;
  return t;
}

bool plainByte(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

// Names are case-sensitive and may hold any character; the file name keeps letters and
// digits and writes every other byte as %XX. A name too long for a file name keeps a prefix
// and a hash of the whole.
std::string lockFileName(std::u16string_view name) {
  const std::string bytes = toUtf8(name);
  std::string encoded;
  for (unsigned char c : bytes) {
    if (plainByte(c)) {
      encoded.push_back(static_cast<char>(c));
    } else {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", c);
      encoded += hex;
    }
  }
  constexpr std::size_t longest = 200;
  if (encoded.size() > longest) {
    std::uint64_t hash = 14695981039346656037ull;
    for (unsigned char c : bytes) hash = (hash ^ c) * 1099511628211ull;
    char tail[20];
    std::snprintf(tail, sizeof tail, "~%016llx", static_cast<unsigned long long>(hash));
    encoded = encoded.substr(0, 100) + tail;
  }
  return "mutex-" + encoded + ".lock";
}

bool setLock(int fd, short type, bool wait) {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  for (;;) {
    if (fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &lock) == 0) return true;
    if (errno != EINTR) return false;
  }
}

enum class Opened { created, existing, failed };

Opened openNamed(MutexObject& object) {
  std::optional<std::filesystem::path> folder = runFolder();
  if (!folder) return Opened::created;  // no device root: a mutex of this process alone
  if (!makeRunFolder().empty()) return Opened::failed;  // made again if something removed it
  const std::filesystem::path file = *folder / lockFileName(object.name);
  object.lockFile = open(file.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (object.lockFile < 0) return Opened::failed;
  if (setLock(object.lockFile, F_WRLCK, false)) {
    // Turning the exclusive lock into a shared one is atomic: no other process can take the
    // name in between.
    return setLock(object.lockFile, F_RDLCK, true) ? Opened::created : Opened::failed;
  }
  if (errno != EACCES && errno != EAGAIN) return Opened::failed;
  // Another process holds the name; only a process that is creating it holds it exclusively,
  // and for a moment.
  return setLock(object.lockFile, F_RDLCK, true) ? Opened::existing : Opened::failed;
}

HANDLE addHandle(MutexTable& t, std::shared_ptr<MutexObject> object) {
  const std::uintptr_t handle = t.nextHandle;
  t.nextHandle += 4;
  t.handles.emplace(handle, std::move(object));
  return reinterpret_cast<HANDLE>(handle);
}

}  // namespace

std::string makeRunFolder() {
  std::optional<std::filesystem::path> folder = runFolder();
  if (!folder) return {};
  if (mkdir(folder->c_str(), 0700) != 0 && errno != EEXIST) return std::strerror(errno);
  // Whoever could write the folder could hold the program's names (its single instance
  // among them) or put links among its lock files.
  struct stat st {};
  if (lstat(folder->c_str(), &st) != 0) return std::strerror(errno);
  if (!S_ISDIR(st.st_mode)) return "it is not a folder";
  if (st.st_uid != geteuid()) {
    return "it belongs to user " + std::to_string(st.st_uid) + ", not to this device's user " +
           std::to_string(geteuid()) + "; remove it";
  }
  if ((st.st_mode & 077) != 0 && chmod(folder->c_str(), 0700) != 0) return std::strerror(errno);
  return {};
}

void closeAllMutexes() {
  std::lock_guard guard(table().lock);
  table().handles.clear();
  table().named.clear();
}

}  // namespace platform::kernel

namespace platform {

int openMutexHandles() {
  std::lock_guard guard(kernel::table().lock);
  return static_cast<int>(kernel::table().handles.size());
}

}  // namespace platform

HANDLE CreateMutex(LPSECURITY_ATTRIBUTES, BOOL initialOwner, LPCWSTR name) {
  using namespace platform::kernel;
  MutexTable& t = table();
  std::lock_guard guard(t.lock);
  auto object = std::make_shared<MutexObject>();
  if (name == nullptr) {
    object->ownedCount = initialOwner ? 1 : 0;
    SetLastError(ERROR_SUCCESS);
    return addHandle(t, std::move(object));
  }
  std::u16string_view nameText(name);
  if (nameText.size() >= MAX_PATH) {
    SetLastError(ERROR_FILENAME_EXCED_RANGE);
    return nullptr;
  }
  auto known = t.named.find(std::u16string(nameText));
  if (known != t.named.end()) {
    if (std::shared_ptr<MutexObject> alive = known->second.lock()) {
      SetLastError(ERROR_ALREADY_EXISTS);
      return addHandle(t, std::move(alive));
    }
    t.named.erase(known);
  }
  object->name = std::u16string(nameText);
  switch (openNamed(*object)) {
    case Opened::failed:
      SetLastError(ERROR_ACCESS_DENIED);
      return nullptr;
    case Opened::existing:
      t.named[object->name] = object;
      SetLastError(ERROR_ALREADY_EXISTS);
      return addHandle(t, std::move(object));
    case Opened::created:
      break;
  }
  object->ownedCount = initialOwner ? 1 : 0;
  t.named[object->name] = object;
  SetLastError(ERROR_SUCCESS);
  return addHandle(t, std::move(object));
}

BOOL ReleaseMutex(HANDLE mutex) {
  using namespace platform::kernel;
  MutexTable& t = table();
  std::lock_guard guard(t.lock);
  auto it = t.handles.find(reinterpret_cast<std::uintptr_t>(mutex));
  if (it == t.handles.end()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (it->second->ownedCount == 0) {
    SetLastError(ERROR_NOT_OWNER);
    return FALSE;
  }
  --it->second->ownedCount;
  return TRUE;
}

BOOL CloseHandle(HANDLE object) {
  using namespace platform::kernel;
  MutexTable& t = table();
  std::lock_guard guard(t.lock);
  if (t.handles.erase(reinterpret_cast<std::uintptr_t>(object)) == 0) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
}
