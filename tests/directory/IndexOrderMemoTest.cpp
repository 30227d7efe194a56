#include "directory/IndexOrderMemo.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace {

// A scratch folder that is the cache folder (XDG_CACHE_HOME) for the life of the object.
class CacheHome {
 public:
  CacheHome() : root_(std::filesystem::temp_directory_path() / ("kcb-memo-" + std::to_string(::getpid()))) {
    std::filesystem::create_directories(root_ / "data");
    if (const char* old = std::getenv("XDG_CACHE_HOME")) old_ = old;
    ::setenv("XDG_CACHE_HOME", (root_ / "cache").c_str(), 1);
  }
  ~CacheHome() {
    if (old_) ::setenv("XDG_CACHE_HOME", old_->c_str(), 1);
    else ::unsetenv("XDG_CACHE_HOME");
    std::filesystem::remove_all(root_);
  }
  std::filesystem::path index() const { return root_ / "data" / "A04.idx"; }
  // As the directory's writer replaces a file: written beside it, then renamed over it.
  void writeIndex(const std::string& bytes) const {
    const std::filesystem::path next = index().string() + ".new";
    std::ofstream(next, std::ios::binary) << bytes;
    std::filesystem::rename(next, index());
  }

 private:
  std::filesystem::path root_;
  std::optional<std::string> old_;
};

struct OpenIndex {
  explicit OpenIndex(const std::filesystem::path& path) : fd(::open(path.c_str(), O_RDONLY)) {}
  ~OpenIndex() { ::close(fd); }
  // When the file last changed, in the clock's seconds.
  std::time_t changed() const {
    struct stat st {};
    ::fstat(fd, &st);
    return std::max(st.st_mtime, st.st_ctime);
  }
  int fd;
};

}  // namespace

TEST(IndexOrderMemo, SaysInOrderOnlyForTheFileItWasWrittenFor) {
  CacheHome home;
  home.writeIndex(std::string(24, '\1'));
  {
    OpenIndex index(home.index());
    const std::time_t later = index.changed() + 10;
    const IndexOrderMemo memo(4, index.fd);
    EXPECT_FALSE(memo.inOrder());
    // Changed within the last second: its times may not tell the next change apart.
    memo.remember(true, index.changed() + 1);
    EXPECT_FALSE(memo.inOrder());
    memo.remember(true, later);
    EXPECT_TRUE(memo.inOrder());
    EXPECT_TRUE(IndexOrderMemo(4, index.fd).inOrder());
    EXPECT_FALSE(IndexOrderMemo(8, index.fd).inOrder());
  }
  // The same size, written anew: another file as far as the memo goes.
  home.writeIndex(std::string(24, '\2'));
  {
    OpenIndex index(home.index());
    const std::time_t later = index.changed() + 10;
    const IndexOrderMemo memo(4, index.fd);
    EXPECT_FALSE(memo.inOrder());
    memo.remember(true, later);
    EXPECT_TRUE(memo.inOrder());
    memo.remember(false, later);
    EXPECT_FALSE(IndexOrderMemo(4, index.fd).inOrder());
  }
}

TEST(IndexOrderMemo, WithoutACacheFolderOrAFileItKnowsNothingAndKeepsErrno) {
  CacheHome home;
  home.writeIndex(std::string(12, '\1'));
  OpenIndex index(home.index());
  const std::time_t later = index.changed() + 10;
  errno = ENOSPC;
  const IndexOrderMemo memo(4, index.fd);
  EXPECT_FALSE(memo.inOrder());
  memo.remember(true, later);
  EXPECT_TRUE(memo.inOrder());
  EXPECT_EQ(errno, ENOSPC);
  EXPECT_FALSE(IndexOrderMemo(4, -1).inOrder());

  std::optional<std::string> savedHome;
  if (const char* h = std::getenv("HOME")) savedHome = h;
  ::setenv("XDG_CACHE_HOME", "relative", 1);
  ::unsetenv("HOME");
  const IndexOrderMemo nowhere(4, index.fd);
  nowhere.remember(true, later);
  EXPECT_FALSE(nowhere.inOrder());
  if (savedHome) ::setenv("HOME", savedHome->c_str(), 1);
}
