#include "directory/IndexOrderMemo.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "directory/CacheFolder.h"

namespace {

constexpr char magic[8] = {'K', 'C', 'B', 'S', 'O', 'R', 'T', '1'};

struct Memo {
  char magic[8];
  std::uint64_t identity[cache::identityWords];
};
static_assert(sizeof(Memo) == 48);

// A memo that cannot be read or written is no error of the caller's, whose errno (that of a
// failed write, say) stays as it was.
struct KeptErrno {
  int saved = errno;
  ~KeptErrno() { errno = saved; }
};

}  // namespace

IndexOrderMemo::IndexOrderMemo(INT areaCode, int indexFile) {
  const KeptErrno kept;
  if (cache::identify(indexFile, identity_)) path_ = cache::fileFor(areaCode, indexFile, identity_, ".inorder");
}

bool IndexOrderMemo::inOrder() const {
  const KeptErrno kept;
  if (path_.empty()) return false;
  int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return false;
  Memo memo{};
  const bool read = ::read(fd, &memo, sizeof memo) == static_cast<ssize_t>(sizeof memo);
  ::close(fd);
  return read && std::memcmp(memo.magic, magic, sizeof magic) == 0 &&
         std::memcmp(memo.identity, identity_, sizeof identity_) == 0;
}

void IndexOrderMemo::remember(bool inOrder, std::time_t now) const {
  const KeptErrno kept;
  if (path_.empty()) return;
  if (!inOrder) {
    ::unlink(path_.c_str());
    return;
  }
  // The file's last change is its ctime (never before its mtime), in whole seconds: two
  // apart are at least one apart.
  const auto changed = static_cast<std::time_t>(identity_[4] / 1000000000u);
  if (now - changed < 2) return;
  Memo memo{};
  std::memcpy(memo.magic, magic, sizeof magic);
  std::memcpy(memo.identity, identity_, sizeof identity_);
  cache::store(path_, {{&memo, sizeof memo}});
}
