/*
 * Runs the sample data writer against a fresh temporary folder and reads the result back through
 * the parser, lookup and search, so a sample counts as right only if the engine finds it. The
 * first two tests check known numbers, then each generated subscriber of each area. The other two
 * check the limits of the scale and two runs meeting on the private store. Each test builds its
 * own TestFolder first, because the engine reaches the data through the device root which that
 * object sets and clears.
 */
#include "directory/SampleDirectory.h"

#include <gtest/gtest.h>

#include "TestFolder.h"
#include "directory/DirectoryStore.h"
#include "directory/NumberParser.h"
#include "directory/PrivateStore.h"
#include "directory/SearchRequest.h"
#include "directory/SubscriberRecord.h"
#include "platform/FileFaults.h"
#include "platform/FileLock.h"
#include "platform/Utf.h"

#include <sys/wait.h>
#include <unistd.h>

namespace {

// Counts the matches by searching either names or addresses, never both. The status of the search
// is dropped: results starts zeroed, so a search that reports nothing gives 0 and fails the
// callers' comparisons.
int searchCount(INT areaCode, std::u16string_view keyword, bool byName) {
  SearchRequest request{};
  request.areaCode = areaCode;
  // At most one unit less than the capacity is copied, so the zeroed request keeps a terminator
  // after the longest keyword.
  keyword.copy(request.keyword, SearchRequest::keywordCapacity - 1);
  request.byName = byName;
  request.byAddress = !byName;
  request.pageSize = 100;
  request.timeBudget = 1000;
  SearchResults results{};
  DirectoryStore(TestFolder::engine, 0).search(request, results.records, results.count);
  return results.count;
}

TEST(SampleDirectory, HoldsTheNumbersTheQuickStartShows) {
  TestFolder folder;
  std::string error;
  ASSERT_EQ(SampleDirectory::write(TestFolder::engine, 1, error), 1) << error;
  // The 0 is a fixed prefix and not padding: 4 gives A04.idx, 23 gives A023.idx and 210 gives
  // A0210.idx.
  for (INT code : {4, 8, 23, 210}) EXPECT_TRUE(folder.exists("A0" + std::to_string(code) + ".idx")) << code;

  // The numbers the README offers to try.
  struct Tried {
    const char16_t* number;
    const char16_t* name;  // empty: not found
  } tried[] = {
      {u"0438251234", u"Nguyễn Văn An"},      {u"+84438251234", u"Nguyễn Văn An"},
      {u"0439434567", u"Nguyễn Thị Minh Khai"}, {u"0838225678", u"Trần Thị Bích Ngọc"},
      {u"0838291111", u"Nhà sách Lê Lợi"},    {u"0230381234", u"Lò Văn Pọm"},
      {u"02103812345", u"Hà Thị Thu Hương"},  {u"0438259999", u"Bác sĩ Lê Thị Hồng"},
      {u"0839305555", u"Anh Tuấn sửa xe"},    {u"0912345678", u""},
  };
  for (const Tried& t : tried) {
    INT areaCode = 0, localNumber = 0;
    SubscriberRecord r;
    r.clearTexts();
    // The lookup runs only after a parse that did not return a negative value, so it never works
    // on the zeros the two numbers start with.
    bool found = parseNumber(t.number, areaCode, localNumber) >= 0 &&
                 DirectoryStore(TestFolder::engine, 0).lookup(areaCode, localNumber, r) == 1;
    // An empty expected name stands for a miss, and either a refused parse or a failed lookup
    // satisfies it.
    EXPECT_EQ(found, *t.name != 0) << platform::toUtf8(t.number);
    if (found) {
      EXPECT_EQ(std::u16string(r.name), t.name);
    }
  }
  // Private subscribers of other areas open every page, so more than them must match.
  auto privates = SampleDirectory::privateSubscribers().size();
  EXPECT_GT(searchCount(4, u"Nguyễn", true), static_cast<int>(privates));
  EXPECT_GT(searchCount(8, u"Lê Lợi", false), static_cast<int>(privates));
  EXPECT_EQ(privateEntryCount(TestFolder::engine), static_cast<INT>(privates));

  // A second run lays the same bytes and does not add the private subscribers again.
  std::string index = folder.read("A08.idx"), records = folder.read("A08.vns");
  ASSERT_EQ(SampleDirectory::write(TestFolder::engine, 1, error), 1) << error;
  EXPECT_EQ(folder.read("A08.idx"), index);
  EXPECT_EQ(folder.read("A08.vns"), records);
  EXPECT_EQ(privateEntryCount(TestFolder::engine), static_cast<INT>(privates));
}

TEST(SampleDirectory, EveryGeneratedSubscriberReadsBackAsWritten) {
  TestFolder folder;
  for (const SampleArea& area : SampleDirectory::areas()) {
    std::string error;
    ASSERT_EQ(SampleDirectory::writeArea(TestFolder::engine, area.areaCode, area.baseCount, error), 1) << error;
    // Guards against a walk that visits too few subscribers, which would otherwise pass without
    // checking them.
    std::size_t seen = 0;
    SampleDirectory::forEachSubscriber(area.areaCode, area.baseCount, [&](const SampleSubscriber& s) {
      SubscriberRecord r;
      ++seen;
      // A failed ASSERT inside the lambda leaves only this visit; the walk goes on with the next
      // subscriber.
      ASSERT_EQ(DirectoryStore(TestFolder::engine, 0).lookup(area.areaCode, s.localNumber, r), 1);
      EXPECT_EQ(std::u16string(r.name), s.name);
      EXPECT_EQ(std::u16string(r.address), s.address);
    });
    EXPECT_EQ(seen, area.baseCount);
  }
}

TEST(SampleDirectory, RefusesScalesOutsideItsRange) {
  TestFolder folder;
  std::string error;
  // The scales just outside both ends, 0 and maxScale + 1, must be refused before a single file is
  // made, so the listing stays empty.
  EXPECT_EQ(SampleDirectory::write(TestFolder::engine, 0, error), 0);
  EXPECT_EQ(SampleDirectory::write(TestFolder::engine, SampleDirectory::maxScale + 1, error), 0);
  EXPECT_EQ(folder.listing(), "");
}

// Another run storing the private subscribers at each step of this one's: each is stored once.
TEST(SampleDirectory, RunsAtOnceStoreEachPrivateSubscriberOnce) {
  TestFolder folder;
  std::string error;
  // This undisturbed run is the measure: its step count bounds the loop below, and its store size
  // shows one record of 412 bytes for each private subscriber.
  platform::FileFaults::failAt(0);
  ASSERT_EQ(SampleDirectory::write(TestFolder::engine, 1, error), 1) << error;
  const int steps = platform::FileFaults::count();
  const std::size_t stored = SampleDirectory::privateSubscribers().size();
  ASSERT_EQ(folder.read("UserData.dat").size(), 412 * stored);
  // The private subscribers come last; steps before them are the areas' builds.
  for (int step = steps - 8 * static_cast<int>(stored); step <= steps; ++step) {
    // Each round starts without a store, so both runs have the private subscribers to add; a
    // duplicate would show as 412 bytes too many.
    std::filesystem::remove(folder.path() / "UserData.dat");
    platform::FileFaults::runAt(step, [] {
      pid_t other = ::fork();
      if (other == 0) {
        // The parent may hold the lock at this step while it waits for the child to end, so the
        // child must give up its own wait early or the two would block each other.
        platform::FileLock::setWaitLimit(50);
        std::string ignored;
        ::_exit(SampleDirectory::write(TestFolder::engine, 1, ignored) == 1 ? 0 : 1);
      }
      ::waitpid(other, nullptr, 0);
    });
    // The status is not checked here; what counts is that the store holds each entry once after
    // both runs.
    SampleDirectory::write(TestFolder::engine, 1, error);
    platform::FileFaults::disarm();
    EXPECT_EQ(folder.read("UserData.dat").size(), 412 * stored) << "step " << step;
  }
}

}  // namespace
