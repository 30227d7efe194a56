// The writers' lock of a data folder is as private as the data, and no other user or
// stopped process can keep a writer waiting for ever.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "TestFolder.h"
#include "ToolProcesses.h"

namespace {

namespace fs = std::filesystem;

constexpr uid_t kNobody = 65534;
const char kOne[] = "38251234\tNguyễn Văn An\t25 Hàng Bài\n";

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Looks at the entry itself and does not follow a link. If the call fails, the zeroed result makes
// the caller's checks fail as well.
struct stat statOf(const fs::path& path) {
  struct stat st {};
  EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
  return st;
}

// A process of user nobody (when the tests run as root) that holds read locks on the lock
// file: one the system names its holder for (the private store's slot), one it does not
// (area 4's), until it is ended.
class LockHolder {
 public:
  // Returns once the child has reported through the pipe whether it holds both locks. After a
  // failure held() is false, so a test must check it before relying on the locks.
  explicit LockHolder(const fs::path& lockFile) {
    int ready[2];
    if (::pipe(ready) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      // The group goes first, because a process that has given up root may no longer change it.
      if (::geteuid() == 0 && (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) ::_exit(126);
      // A read lock needs only a descriptor open for reading, so a user who may not write the file
      // can still hold one.
      int fd = ::open(lockFile.c_str(), O_RDONLY);
      struct flock privateSlot {};
      privateSlot.l_type = F_RDLCK;
      privateSlot.l_whence = SEEK_SET;
      // One byte of the file stands for each slot: byte 0 for the private store, and 1 plus the
      // area code for an area, so area 4 is byte 5.
      privateSlot.l_start = 0;
      privateSlot.l_len = 1;
      struct flock areaSlot = privateSlot;
      areaSlot.l_start = 1 + 4;
      // An F_SETLK lock belongs to the process, and the system can tell its number to others. An
      // F_OFD_SETLK lock belongs to the open file, so no process number is given for it; it also
      // requires l_pid to be 0, which the empty braces ensure.
      char held = fd >= 0 && ::fcntl(fd, F_SETLK, &privateSlot) == 0 && ::fcntl(fd, F_OFD_SETLK, &areaSlot) == 0;
      (void)!::write(ready[1], &held, 1);
      ::pause();
      ::_exit(0);
    }
    // The parent closes its writing end before it reads: if the child ends without a word, the
    // read then returns 0 instead of waiting for ever.
    char held = 0;
    ::close(ready[1]);
    held_ = ::read(ready[0], &held, 1) == 1 && held == 1;
    ::close(ready[0]);
  }
  // The check matters because kill with -1 would signal every process the user may reach. Waiting
  // for the child makes sure that it has ended and its locks are gone.
  ~LockHolder() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  bool held() const { return held_; }
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
  bool held_ = false;
};

TEST(WritersLock, IsMadeWithTheFoldersOwnerAndModeNeverWiderThan0644) {
  TestFolder data;
  Processes p(data);
  // The expected mode is the folder's mode masked with 0644: 0777 gives 0644, 0750 gives 0640 and
  // 0700 gives 0600.
  struct Case {
    fs::perms folderMode;
    unsigned lockMode;
  } cases[] = {{fs::perms(0777), 0644}, {fs::perms(0755), 0644}, {fs::perms(0700), 0600}, {fs::perms(0750), 0640}};
  for (const Case& c : cases) {
    // An existing lock file would hide the mode that a new one gets, so each round starts without
    // it.
    fs::remove(data.path() / ".lock");
    fs::permissions(data.path(), c.folderMode);
    ASSERT_EQ(p.run({"private", "add", "--area", "4", "38250001", "Chị Mai", ""}).status, 0);
    ASSERT_EQ(p.run({"private", "delete", "--area", "4", "38250001"}).status, 0);
    EXPECT_EQ(statOf(data.path() / ".lock").st_mode & 07777, c.lockMode);
  }
  // A lock file of an earlier version, open to everyone, is closed.
  ASSERT_EQ(::chmod((data.path() / ".lock").c_str(), 0666), 0);
  ASSERT_EQ(p.run({"build", "--area", "4"}, kOne).status, 0);
  // The folder still has 0750 from the last case, so 0666 is narrowed to 0640.
  EXPECT_EQ(statOf(data.path() / ".lock").st_mode & 07777, 0640u);
  // Only root can give the folder to another user, so the rest is left out for others.
  if (::geteuid() != 0) return;
  // Root writing another user's folder makes the lock that user's.
  fs::remove(data.path() / ".lock");
  ASSERT_EQ(::chown(data.path().c_str(), kNobody, kNobody), 0);
  ASSERT_EQ(p.run({"build", "--area", "4"}, kOne).status, 0);
  EXPECT_EQ(statOf(data.path() / ".lock").st_uid, kNobody);
  EXPECT_EQ(statOf(data.path() / ".lock").st_gid, kNobody);
}

TEST(WritersLock, ALockFileOfAnotherUserOrALinkIsRefusedAndNothingIsWritten) {
  TestFolder data;
  Processes p(data);
  data.write("target", "");
  // The target exists and could be opened, so the refusal can come only from .lock being a link.
  fs::create_symlink(data.path() / "target", data.path() / ".lock");
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"private", "add", "--area", "4", "38250001", "Chị Mai", ""}, {"build", "--area", "4"}}) {
    Finished f = p.run(args, kOne);
    EXPECT_EQ(f.status, 2) << args[0];
    EXPECT_TRUE(has(f.err, (data.path() / ".lock").string() + ": cannot take the writers' lock: a symbolic link"))
        << f.err;
  }
  // Making a file that belongs to somebody else takes root; the plain file replaces the link under
  // the same name.
  if (::geteuid() == 0) {
    fs::remove(data.path() / ".lock");
    data.write(".lock", "");
    ASSERT_EQ(::chown((data.path() / ".lock").c_str(), kNobody, kNobody), 0);
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"private", "add", "--area", "4", "38250001", "Chị Mai", ""}, {"build", "--area", "4"}}) {
      Finished f = p.run(args, kOne);
      EXPECT_EQ(f.status, 2) << args[0];
      EXPECT_TRUE(has(f.err, "cannot take the writers' lock: the lock file belongs to user nobody (65534)")) << f.err;
    }
  }
  // No index, records or store beside the two entries the test made itself: both writers stopped
  // before writing.
  EXPECT_EQ(data.listing(), ".lock target ");
}

TEST(WritersLock, AWriterWaitsForAnotherUsersLockABoundedTimeSayingWhoHoldsIt) {
  TestFolder data;
  Processes p(data);
  // A folder others may read, and so a lock file they may read and lock for reading.
  fs::permissions(data.path(), fs::perms(0755));
  ASSERT_EQ(p.run({"build", "--area", "4"}, kOne).status, 0);
  ASSERT_EQ(p.run({"private", "add", "--area", "4", "38250001", "Chị Mai", ""}).status, 0);
  const std::string store = data.read("UserData.dat");
  const std::string index = data.read("A04.idx");
  // Taken only after the setup commands, which need the same locks to write.
  LockHolder holder(data.path() / ".lock");
  ASSERT_TRUE(holder.held());
  const std::string lock = (data.path() / ".lock").string();
  // The three are started together so that their waits of 10 seconds run side by side. The limit
  // of 60 seconds turns a writer that never gives up into status -1 instead of a test that hangs.
  p.start({"private", "add", "--area", "4", "38250002", "Anh Hùng", ""});
  p.start({"private", "delete", "--area", "4", "38250001"});
  p.start({"build", "--area", "4"}, "38259999\tTrần Thị Bình\t1 Lý Thái Tổ\n");
  std::vector<Finished> f = p.wait(60);
  const std::string byPid = "held by process " + std::to_string(holder.pid());
  // Both private commands need the store's slot, whose holder the system can name. The exact
  // comparison also shows that the waiting is announced once.
  for (int k : {0, 1}) {
    EXPECT_EQ(f[k].status, 2);
    EXPECT_EQ(f[k].err, "kestreldir: waiting for the writers' lock " + lock + ", " + byPid + "\nkestreldir: " +
                            lock + ": cannot take the writers' lock: " + byPid +
                            " for more than 10 seconds; try again once it has finished\n");
  }
  EXPECT_EQ(f[2].status, 2);
  // The build meets the lock on area 4's slot, which has no process number to report.
  EXPECT_TRUE(has(f[2].err, "waiting for the writers' lock " + lock + ", held by another process\n")) << f[2].err;
  EXPECT_TRUE(has(f[2].err, lock + ": cannot take the writers' lock: held by another process for more than 10 seconds"))
      << f[2].err;
  // Giving up must leave the data as it was.
  EXPECT_EQ(data.read("UserData.dat"), store);
  EXPECT_EQ(data.read("A04.idx"), index);
}

}  // namespace
