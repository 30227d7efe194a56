// What kestreldir says when the data or the input is not what it should be: the file, the
// system's reason, and an exit status that automation can tell apart.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <sys/resource.h>

#include "TestFolder.h"
#include "ToolProcesses.h"

namespace {

namespace fs = std::filesystem;

// The second number is 2147483647, the largest that a signed 32-bit integer holds, and its address
// is empty.
const char kTwo[] = "38251234\tNguyễn Văn An\t25 Hàng Bài\n2147483647\tSố lớn nhất\t\n";

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(ToolFailures, BuildRefusesAnInputWithoutSubscribersUnlessTold) {
  TestFolder data;
  Processes p(data);
  ASSERT_EQ(p.run({"build", "--area", "4"}, kTwo).status, 0);
  // No bytes at all, blank lines, and a blank line with a carriage return each count as no
  // subscriber.
  for (const char* empty : {"", "\n\n", "\r\n"}) {
    Finished f = p.run({"build", "--area", "4"}, empty);
    EXPECT_EQ(f.status, 2);
    EXPECT_EQ(f.err, "kestreldir: standard input: no subscriber; the area 04 stays as it is (give --allow-empty to empty it)\n");
    // The lookup after each refusal shows that the area built first is still in place.
    EXPECT_EQ(p.run({"lookup", "0438251234"}).status, 0);
  }
  // Told to, the same empty input empties the area: the index becomes a file of no bytes, and the
  // lookup ends with 1, not found, rather than 2, failed.
  EXPECT_EQ(p.run({"build", "--area", "4", "--allow-empty"}, "").status, 0);
  EXPECT_EQ(data.read("A04.idx"), "");
  EXPECT_EQ(p.run({"lookup", "0438251234"}).status, 1);
  // The option belongs to build; dump does not take it and fails.
  EXPECT_EQ(p.run({"dump", "--allow-empty", "--area", "4"}).status, 2);
}

TEST(ToolFailures, ALocalNumberBeyond32BitsIdentifiesNobody) {
  TestFolder data;
  Processes p(data);
  ASSERT_EQ(p.run({"build", "--area", "4"}, kTwo).status, 0);
  // After the area prefix 04 comes 2147483647, which fits and is found. The next number,
  // 2147483648, is one too many and must come back as not found instead of wrapping round to some
  // other subscriber.
  EXPECT_EQ(p.run({"lookup", "042147483647"}).status, 0);
  for (const char* number : {"0412345678901234567890", "042147483648", "+84499999999999"}) {
    Finished f = p.run({"lookup", number});
    EXPECT_EQ(f.status, 1) << number;
    EXPECT_EQ(f.out, std::string(number) + ": not found (the local number does not fit in 32 bits)\n");
  }
  // Looking up a number that does not fit is a plain miss, but storing one is an error, and it
  // must not even create the store.
  Finished add = p.run({"private", "add", "--area", "4", "21474836470", "Ai", ""});
  EXPECT_EQ(add.status, 2);
  EXPECT_FALSE(data.exists("UserData.dat"));
}

TEST(ToolFailures, AStoreThatCannotBeReadIsNamedWithItsReason) {
  TestFolder data;
  Processes p(data);
  // A directory under the file's name cannot be read by root either, whom file modes would not
  // stop, so the test works for any user.
  fs::create_directory(data.path() / "UserData.dat");
  const std::string why = (data.path() / "UserData.dat").string() + ": cannot be read: Is a directory\n";
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"private", "list"}, {"private", "delete", "--area", "4", "38250000"},
           {"private", "add", "--area", "4", "38250000", "Chị Mai", ""},
           {"lookup", "0438250000"}}) {
    Finished f = p.run(args);
    EXPECT_EQ(f.status, 2) << args[1];
    // The whole of the error output is compared, so the reason must appear once with nothing added
    // to it.
    EXPECT_EQ(f.err, "kestreldir: " + why) << args[1];
  }
}

TEST(ToolFailures, AreaFilesThatCannotBeReadAreNamedWithTheirReason) {
  TestFolder data;
  Processes p(data);
  ASSERT_EQ(p.run({"build", "--area", "8"}, kTwo).status, 0);
  // Area 4 is damaged and area 8 is whole: the listing must still show both, area 8 with its 2
  // subscribers, while the status reports the failure.
  fs::create_directory(data.path() / "A04.idx");
  data.write("A04.vns", "");
  Finished areas = p.run({"areas"});
  EXPECT_EQ(areas.status, 2);
  EXPECT_EQ(areas.err, "kestreldir: " + (data.path() / "A04.idx").string() + ": cannot be read: Is a directory\n");
  EXPECT_TRUE(has(areas.out, " 0  04       no data  Thành phố Hà Nội\n")) << areas.out;
  EXPECT_TRUE(has(areas.out, " 1  08             2  TP Hồ Chí Minh\n")) << areas.out;
}

// Every file a command needed and could not read is named, and the command fails.
TEST(ToolFailures, EveryUnreadableFileACommandNeedsIsNamed) {
  TestFolder data;
  Processes p(data);
  ASSERT_EQ(p.run({"build", "--area", "8"}, kTwo).status, 0);
  ASSERT_EQ(p.run({"build", "--area", "4"}, kTwo).status, 0);
  // The index of area 4 stays readable and only its records file is spoiled, so the message must
  // name the .vns file and not the .idx.
  fs::remove(data.path() / "A04.vns");
  fs::create_directory(data.path() / "A04.vns");
  fs::create_directory(data.path() / "UserData.dat");
  const std::string store = "kestreldir: " + (data.path() / "UserData.dat").string() + ": cannot be read: Is a directory\n";
  const std::string records = (data.path() / "A04.vns").string();
  Finished all = p.run({"search", "--area", "all", "--all", "Nguyễn"});
  EXPECT_EQ(all.status, 2);
  // The store comes first and is named once, although the search goes through several areas.
  EXPECT_EQ(all.err, store + "kestreldir: " + records + ": cannot be read: Is a directory\n");
  // What could be read is still shown: this match comes from area 8.
  EXPECT_TRUE(has(all.out, "Nguyễn Văn An")) << all.out;
  // A search of area 8 has no need of area 4's records, so only the store is named.
  Finished one = p.run({"search", "--area", "8", "--all", "Nguyễn"});
  EXPECT_EQ(one.status, 2);
  EXPECT_EQ(one.err, store);
  Finished lookup = p.run({"lookup", "0438251234"});
  EXPECT_EQ(lookup.status, 2);
  EXPECT_TRUE(has(lookup.err, store)) << lookup.err;
  EXPECT_TRUE(has(lookup.err, records + ": cannot be read: Is a directory")) << lookup.err;
}

TEST(ToolFailures, WritersOnReadOnlyDataSayWhyAndReadersRead) {
  TestFolder data;
  Processes p(data);
  ASSERT_EQ(p.run({"build", "--area", "4"}, kTwo).status, 0);
  ASSERT_EQ(p.run({"private", "add", "--area", "8", "39305555", "Anh Tuấn", "Lê Lợi"}).status, 0);
  // The modes are set before the privileges are dropped, while the test still owns the whole
  // setup; the build above has already left a lock file, which becomes 0444 with the rest.
  fs::permissions(data.path(), fs::perms(0555));
  for (const auto& e : fs::directory_iterator(data.path())) fs::permissions(e.path(), fs::perms(0444));
  p.withoutPrivileges();

  EXPECT_EQ(p.run({"lookup", "0438251234"}).status, 0);
  EXPECT_EQ(p.run({"lookup", "0839305555"}).status, 0);
  EXPECT_EQ(p.run({"search", "--area", "4", "nguyễn"}).status, 0);
  const std::string why = "kestreldir: " + (data.path() / ".lock").string() + ": cannot take the writers' lock: Permission denied\n";
  // Each writer needs the lock before it touches its data, so three different commands fail with
  // the same words.
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"build", "--area", "4"},
           {"private", "delete", "--area", "8", "39305555"},
           {"private", "add", "--area", "4", "38250000", "Chị Mai", ""}}) {
    Finished f = p.run(args, kTwo);
    EXPECT_EQ(f.status, 2) << args[1];
    EXPECT_EQ(f.err, why);
  }
  // With the lock free to take, the store itself says why.
  fs::permissions(data.path() / ".lock", fs::perms(0666));
  // Only the lock file has been opened up; the folder is still 0555 and the store 0444, so the
  // failure moves on to the store.
  Finished add = p.run({"private", "add", "--area", "4", "38250000", "Chị Mai", ""});
  EXPECT_EQ(add.status, 2);
  EXPECT_TRUE(has(add.err, "kestreldir: " + (data.path() / "UserData.dat").string() + ": cannot be written: Permission denied\n"))
      << add.err;
  // Without write permission on the folder, its entries could not be removed when the test ends.
  fs::permissions(data.path(), fs::perms(0755));
}

// Each failure names the file it is about and the real reason.
TEST(ToolFailures, FileFailuresNameTheirOwnFileAndReason) {
  TestFolder data;
  Processes p(data);
  ASSERT_EQ(p.run({"build", "--area", "4"}, kTwo).status, 0);
  ASSERT_EQ(p.run({"private", "add", "--area", "4", "38250001", "Chị Mai", ""}).status, 0);
  const std::string index = data.read("A04.idx");
  const std::string store = data.read("UserData.dat");
  data.write("elsewhere", "");
  // The system's text for ELOOP, which an open that refuses to follow a link returns. The link's
  // target exists, so following it would have succeeded and written into the wrong file.
  const std::string loop = "Too many levels of symbolic links";
  struct Case {
    std::string link;
    std::vector<std::string> args;
    std::string said;
  } cases[] = {
      {"A04.idx.new", {"build", "--area", "4"}, (data.path() / "A04.idx.new").string() + ": cannot be written: " + loop},
      {"UserData.dat.new", {"private", "delete", "--area", "4", "38250001"}, ": cannot be rewritten: " + loop},
  };
  for (const Case& c : cases) {
    fs::create_symlink(data.path() / "elsewhere", data.path() / c.link);
    Finished f = p.run(c.args, kTwo);
    EXPECT_EQ(f.status, 2) << c.link;
    EXPECT_TRUE(has(f.err, c.said)) << f.err;
    // The build was reading its subscribers from standard input, and a failure to write must not
    // be blamed on that input.
    EXPECT_FALSE(has(f.err, "standard input")) << f.err;
    // Each case must meet only its own link.
    fs::remove(data.path() / c.link);
  }
  // A journal that cannot be put in order is named, not the index.
  fs::create_directories(data.path() / "A04.journal.new" / "x");
  // The directory in the journal's place holds an entry, so it cannot be removed as an empty one
  // could, which gives the reason expected below.
  Finished journal = p.run({"build", "--area", "4"}, kTwo);
  EXPECT_EQ(journal.status, 2);
  EXPECT_TRUE(has(journal.err, (data.path() / "A04.journal.new").string() + ": cannot be written: Directory not empty"))
      << journal.err;
  fs::remove_all(data.path() / "A04.journal.new");
  // After all three failures the index and the store are still the same, byte for byte.
  EXPECT_EQ(data.read("A04.idx"), index);
  EXPECT_EQ(data.read("UserData.dat"), store);
}

// Past the size limit of the shell (ulimit -f) the write fails and is reported, rather than
// the tool ending by SIGXFSZ without a word.
TEST(ToolFailures, AFileSizeLimitIsReportedAsTooLarge) {
  TestFolder data;
  Processes p(data);
  std::string many;
  // The limit of 65536 bytes leaves about 16 bytes for each of the 4000 subscribers, less than
  // their names and addresses need.
  for (int i = 0; i < 4000; ++i) many += std::to_string(30000000 + i) + "\tNguyễn Văn An\t25 Hàng Bài, Q. Hoàn Kiếm\n";
  // The order matters: the child stops itself before it runs the tool, the limit is put on that
  // child alone and survives the exec, and only then is it let go. The test's own process stays
  // unlimited.
  p.holdAtStart();
  p.start({"build", "--area", "4"}, many);
  struct rlimit small {64 * 1024, 64 * 1024};
  ASSERT_EQ(::prlimit(p.startedPid(), RLIMIT_FSIZE, &small, nullptr), 0);
  p.release();
  Finished f = p.wait().front();
  EXPECT_EQ(f.status, 2);
  EXPECT_TRUE(has(f.err, (data.path() / "A04.vns.new").string() + ": cannot be written: File too large")) << f.err;
  // The area had no index before, so a build that fails must not leave one.
  EXPECT_FALSE(data.exists("A04.idx"));
}

}  // namespace
