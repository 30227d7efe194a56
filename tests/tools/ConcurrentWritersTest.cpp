// Several kestreldir processes writing one data folder at once end as if they had run one
// after the other.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "TestFolder.h"
#include "ToolProcesses.h"

namespace {

// The number of processes in a round. The tests derive their expected counts from it, such as 19
// refusals for 1 success.
constexpr int kWriters = 20;
// Bytes per stored entry. The store is entries end to end with no header, so its size divided by
// this is the number of entries.
constexpr std::size_t kEntrySize = 412;

// 20,000 entries of area 4 (8 MB), which a delete takes a while to rewrite.
constexpr int kStored = 20000;
// Writes the store's bytes directly, as adding 20,000 entries through the tool would take one
// process each.
std::string largeStore() {
  std::string store;
  for (int i = 0; i < kStored; ++i) {
    std::string entry(kEntrySize, '\0');
    int number = 30000000 + i;
    entry[0] = 4;
    // The number is stored little-endian from byte 4: 30000007 is 0x01C9C387 and becomes 87 C3 C9
    // 01.
    for (int b = 0; b < 4; ++b) entry[4 + b] = static_cast<char>((number >> (8 * b)) & 0xFF);
    // The text starts at byte 12 with two bytes per character, so x is at 12 and the tab that ends
    // the name at 14. The zero bytes after it leave the address empty.
    entry[12] = 'x';
    entry[14] = '\t';
    store += entry;
  }
  return store;
}

// Returns only lines ended by a newline. An unfinished last line is dropped, so "a\nb" gives just
// "a", and empty text gives nothing.
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    out.push_back(text.substr(start, end - start));
  return out;
}

// Rounds of writers started at once: a race that a round may miss, another meets.
constexpr int kRounds = 10;

TEST(ConcurrentWriters, TwentyPrivateAddsOfDifferentNumbersAllLandOnce) {
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE(round);
    TestFolder data;
    Processes p(data);
    // Must come before the first start: the processes then wait until release(), and compete for
    // the store instead of running one by one as they are launched.
    p.holdAtStart();
    for (int i = 0; i < kWriters; ++i)
      p.start({"private", "add", "--area", "4", std::to_string(38250000 + i), "Chị " + std::to_string(i),
               "Phố " + std::to_string(i)});
    p.release();
    for (const Finished& f : p.wait()) EXPECT_EQ(f.status, 0) << f.err;

    // 20 entries of 412 bytes make 8240. The size catches an entry stored twice, which the set
    // comparison below would hide.
    EXPECT_EQ(data.read("UserData.dat").size(), kWriters * kEntrySize);
    // Sets, because the order in the store depends on which process got in first.
    std::set<std::string> expected, listed;
    for (int i = 0; i < kWriters; ++i)
      expected.insert("04 " + std::to_string(38250000 + i) + "  Chị " + std::to_string(i) + "  |  Phố " + std::to_string(i));
    for (const std::string& l : lines(p.run({"private", "list"}).out)) listed.insert(l);
    EXPECT_EQ(listed, expected);
  }
}

TEST(ConcurrentWriters, TwentyPrivateAddsOfOneNumberStoreItOnce) {
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE(round);
    TestFolder data;
    Processes p(data);
    p.holdAtStart();
    for (int i = 0; i < kWriters; ++i)
      p.start({"private", "add", "--area", "8", "39305555", "Anh " + std::to_string(i), "Lê Lợi"});
    p.release();
    // A process that ends in any other way raises neither count, so a crash or a different message
    // makes the totals fall short of 20.
    int added = 0, refused = 0;
    for (const Finished& f : p.wait()) {
      if (f.status == 0) ++added;
      if (f.status == 1 && f.err.find("the number is there already: delete it first") != std::string::npos) ++refused;
    }
    EXPECT_EQ(added, 1);
    EXPECT_EQ(refused, kWriters - 1);
    // One entry's size shows that the 19 refused processes left nothing behind.
    EXPECT_EQ(data.read("UserData.dat").size(), kEntrySize);
  }
}

// The delete rewrites the store into a new file while the adds run.
TEST(ConcurrentWriters, AddsDuringTheRewriteOfALargeStoreAreKept) {
  TestFolder data;
  Processes p(data);
  data.write("UserData.dat", largeStore());

  p.holdAtStart();
  // Started first, so its result is done[0] below. The adds follow in the remaining places.
  p.start({"private", "delete", "--area", "4", "30000007"});
  for (int i = 0; i < 10; ++i) p.start({"private", "add", "--area", "4", std::to_string(38250000 + i), "Mới", ""});
  p.release();
  std::vector<Finished> done = p.wait();
  EXPECT_EQ(done[0].status, 0) << done[0].err;
  EXPECT_EQ(done[0].out, "removed 1 entry of 04 30000007\n");
  for (std::size_t k = 1; k < done.size(); ++k) EXPECT_EQ(done[k].status, 0) << done[k].err;

  // 20,000 less the deleted entry plus 10 added is 20,009 entries. An add written to the old file
  // while the delete swaps in the new one would be lost and make this smaller.
  EXPECT_EQ(data.read("UserData.dat").size(), (kStored - 1 + 10) * kEntrySize);
  std::string listed = p.run({"private", "list"}).out;
  for (int i = 0; i < 10; ++i) EXPECT_NE(listed.find("04 " + std::to_string(38250000 + i) + "  Mới"), std::string::npos) << i;
  EXPECT_EQ(listed.find("04 30000007 "), std::string::npos);
  // The rewrite goes through a file with .new in its name, which must not remain.
  EXPECT_EQ(data.listing().find(".new"), std::string::npos);
}

// Two builds of one area at once: both succeed, and the area holds one of them whole.
TEST(ConcurrentWriters, TwoBuildsOfOneAreaLeaveOneOfThemWhole) {
  // Both inputs have the same numbers but texts of different lengths, so the index of one build
  // paired with the records of the other could not dump as either input.
  std::string first, second;
  for (int i = 0; i < 3000; ++i) {
    first += std::to_string(30000000 + i) + "\tNguyễn " + std::to_string(i) + "\tPhố Huế\n";
    second += std::to_string(30000000 + i) + "\tTrần Thị Bích Ngọc " + std::to_string(i) + "\t42 Lê Lợi, Quận 1\n";
  }
  for (int round = 0; round < 3; ++round) {
    TestFolder data;
    Processes p(data);
    p.holdAtStart();
    p.start({"build", "--area", "8"}, first);
    p.start({"build", "--area", "8"}, second);
    p.release();
    for (const Finished& f : p.wait()) EXPECT_EQ(f.status, 0) << f.err;
    Finished dump = p.run({"dump", "--area", "8"});
    EXPECT_EQ(dump.status, 0) << dump.err;
    EXPECT_TRUE(dump.out == first || dump.out == second) << round;
    // Backups exist even in a fresh folder, because the build that came second replaced the pair
    // of the first.
    EXPECT_EQ(data.listing(), ".lock A08.idx A08.idx.bak A08.vns A08.vns.bak ");
  }
}

}  // namespace
