// A rewrite of a data file keeps what it does not change: the file's mode, owner and group,
// and every entry it keeps, byte for byte.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "TestFolder.h"
#include "ToolProcesses.h"

namespace {

const char kTwo[] = "38251234\tNguyễn Văn An\t25 Hàng Bài\n38259999\tTrần Thị Bình\t1 Lý Thái Tổ\n";

struct stat statOf(const TestFolder& data, const std::string& name) {
  struct stat st {};
  EXPECT_EQ(::stat((data.path() / name).c_str(), &st), 0) << name;
  return st;
}

TEST(Rewrites, KeepTheModeOwnerAndGroupOfTheFileTheyReplace) {
  TestFolder data;
  Processes p(data);
  ASSERT_EQ(p.run({"build", "--area", "4"}, kTwo).status, 0);
  ASSERT_EQ(p.run({"private", "add", "--area", "4", "38250001", "Chị Mai", ""}).status, 0);
  ASSERT_EQ(p.run({"private", "add", "--area", "4", "38250002", "Anh Hùng", ""}).status, 0);
  // A second owner can be given only by root; the modes are kept by anyone.
  const bool root = ::geteuid() == 0;
  const uid_t owner = root ? 65534 : ::geteuid();
  const gid_t group = root ? 65534 : ::getegid();
  for (const char* name : {"UserData.dat", "A04.idx", "A04.vns"}) {
    ASSERT_EQ(::chmod((data.path() / name).c_str(), 0600), 0);
    ASSERT_EQ(::chown((data.path() / name).c_str(), owner, group), 0);
  }
  ASSERT_EQ(p.run({"private", "delete", "--area", "4", "38250001"}).status, 0);
  ASSERT_EQ(p.run({"build", "--area", "4"}, kTwo).status, 0);
  for (const char* name : {"UserData.dat", "A04.idx", "A04.vns"}) {
    struct stat st = statOf(data, name);
    EXPECT_EQ(st.st_mode & 07777, 0600u) << name;
    EXPECT_EQ(st.st_uid, owner) << name;
    EXPECT_EQ(st.st_gid, group) << name;
  }
  EXPECT_EQ(data.read("UserData.dat").size(), 412u);
}

}  // namespace
