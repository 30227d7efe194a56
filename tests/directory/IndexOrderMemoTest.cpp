/*
 * Checks the note, kept in the cache folder, that an index file is in ascending order. Each test
 * first makes a CacheHome, which redirects the cache folder and supplies the index, then opens
 * that index and hands its descriptor to a memo. The current time is passed to remember() as an
 * argument, so the tests choose a moment relative to the file's last change instead of waiting.
 * The environment is shared by the whole process, so what a test changes there has to be put back
 * before the next one.
 */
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
    // Copied into a string, because the pointer from getenv may no longer hold the old value after
    // setenv.
    if (const char* old = std::getenv("XDG_CACHE_HOME")) old_ = old;
    ::setenv("XDG_CACHE_HOME", (root_ / "cache").c_str(), 1);
  }
  ~CacheHome() {
    if (old_) ::setenv("XDG_CACHE_HOME", old_->c_str(), 1);
    else ::unsetenv("XDG_CACHE_HOME");
    std::filesystem::remove_all(root_);
  }
  std::filesystem::path index() const { return root_ / "data" / "A04.idx"; }
  std::filesystem::path cached(const std::string& name) const { return root_ / "cache" / "kestrelcallerbox" / "order" / name; }
  // A file of the cache folder, last changed ago seconds before now.
  void writeCached(const std::string& name, std::time_t ago) const {
    std::filesystem::create_directories(cached(name).parent_path());
    std::ofstream(cached(name)) << "x";
    // Sets access and modification time alike. The change time cannot be set this way, so the age
    // given here is visible only in the modification time.
    const timespec times[2] = {{std::time(nullptr) - ago, 0}, {std::time(nullptr) - ago, 0}};
    ::utimensat(AT_FDCWD, cached(name).c_str(), times, 0);
  }
  // As the directory's writer replaces a file: written beside it, then renamed over it.
  void writeIndex(const std::string& bytes) const {
    // The new file is created while the old one still exists, so the two cannot share an inode
    // number, even with equal size.
    const std::filesystem::path next = index().string() + ".new";
    std::ofstream(next, std::ios::binary) << bytes;
    std::filesystem::rename(next, index());
  }

 private:
  std::filesystem::path root_;
  std::optional<std::string> old_;
};

// Owns the descriptor and closes it at the end of the scope; a copy would close it a second time.
struct OpenIndex {
  explicit OpenIndex(const std::filesystem::path& path) : fd(::open(path.c_str(), O_RDONLY)) {}
  ~OpenIndex() { ::close(fd); }
  // When the file last changed, in the clock's seconds.
  std::time_t changed() const {
    struct stat st {};
    ::fstat(fd, &st);
    // A rename or a change of mode can move the change time alone, and the modification time can
    // be set at will, so the later of the two counts.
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
    // Ten seconds after the change is well clear of the one-second limit tested below.
    const std::time_t later = index.changed() + 10;
    const IndexOrderMemo memo(4, index.fd);
    EXPECT_FALSE(memo.inOrder());
    // Changed within the last second: its times may not tell the next change apart.
    memo.remember(true, index.changed() + 1);
    EXPECT_FALSE(memo.inOrder());
    memo.remember(true, later);
    EXPECT_TRUE(memo.inOrder());
    // A new memo object gives the same answer, so it comes from the cache folder and not from the
    // object. The next line shows that the area code is part of what is matched, even for the same
    // open file.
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
    // Remembering false withdraws the earlier note, for memo objects made later too.
    memo.remember(false, later);
    EXPECT_FALSE(IndexOrderMemo(4, index.fd).inOrder());
  }
}

TEST(IndexOrderMemo, WithoutACacheFolderOrAFileItKnowsNothingAndKeepsErrno) {
  CacheHome home;
  home.writeIndex(std::string(12, '\1'));
  OpenIndex index(home.index());
  const std::time_t later = index.changed() + 10;
  // Any value would do that the calls below would not leave by themselves. The cache folder does
  // not exist yet, so looking for the note fails inside, and that failure must not show in errno.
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
  // A relative XDG_CACHE_HOME is not valid under the XDG rules, and without HOME there is no
  // default to fall back on. The note written above must stay out of reach and no new one can be
  // kept.
  const IndexOrderMemo nowhere(4, index.fd);
  nowhere.remember(true, later);
  EXPECT_FALSE(nowhere.inOrder());
  // CacheHome restores only XDG_CACHE_HOME, so HOME is put back here. The checks above are
  // EXPECTs, which do not leave the test early and skip this line.
  if (savedHome) ::setenv("HOME", savedHome->c_str(), 1);
}

TEST(IndexOrderMemo, AMemoWrittenTakesOutWhatIsOldInTheCacheFolder) {
  CacheHome home;
  home.writeIndex(std::string(12, '\1'));
  constexpr std::time_t day = 24 * 3600;
  // The ages lie on both sides of the limits: notes and .order files go at 40 days and stay at 2,
  // while a name with a further suffix goes after just two hours. The text file is as old as the
  // oldest but has neither ending, so it must stay.
  home.writeCached("A08-0000000000000001.inorder", 40 * day);
  home.writeCached("A08-0000000000000002.inorder", 2 * day);
  home.writeCached("A08-0000000000000003.inorder.a1b2c3", 2 * 3600);
  home.writeCached("A08-0000000000000004.order", 40 * day);
  home.writeCached("A08-0000000000000005.order", 2 * day);
  home.writeCached("notes.txt", 40 * day);
  OpenIndex index(home.index());
  IndexOrderMemo(4, index.fd).remember(true, index.changed() + 10);
  EXPECT_FALSE(std::filesystem::exists(home.cached("A08-0000000000000001.inorder")));
  EXPECT_TRUE(std::filesystem::exists(home.cached("A08-0000000000000002.inorder")));
  EXPECT_FALSE(std::filesystem::exists(home.cached("A08-0000000000000003.inorder.a1b2c3")));
  EXPECT_FALSE(std::filesystem::exists(home.cached("A08-0000000000000004.order")));
  EXPECT_TRUE(std::filesystem::exists(home.cached("A08-0000000000000005.order")));
  EXPECT_TRUE(std::filesystem::exists(home.cached("notes.txt")));
  // The clearing must not take the note that set it off.
  EXPECT_TRUE(IndexOrderMemo(4, index.fd).inOrder());
}
