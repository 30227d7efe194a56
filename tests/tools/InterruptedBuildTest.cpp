// A build killed at any step, and builds running while others read: every reader sees one
// build's pair whole, and the next writer puts the folder in order.

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "TestFolder.h"
#include "directory/DirectoryStore.h"
#include "directory/DirectoryWriter.h"
#include "directory/SearchRequest.h"
#include "directory/SubscriberRecord.h"
#include "platform/FileFaults.h"

namespace {

constexpr INT kArea = 23;
constexpr int kEntries = 40;

struct Build {
  std::u16string tag;  // every name of the build starts with it
  bool refused = false;  // a number given twice: nothing may be written
};

std::u16string digits(int n) {
  std::string s = std::to_string(n);
  return std::u16string(s.begin(), s.end());
}

// The same numbers in every build, with names of other lengths, so that an index of one
// build over the records of another reads as neither.
std::u16string nameOf(const Build& b, int i) { return b.tag + u" " + digits(i); }

int write(const Build& b) {
  DirectoryWriter writer(TestFolder::engine, kArea);
  for (int i = 0; i < kEntries; ++i) writer.add(1000 + i, nameOf(b, i), u"Số " + digits(i));
  if (b.refused) writer.add(1000, u"again", u"");
  return writer.commit();
}

// The build the area reads as ("" for no data), or "mixed".
std::u16string readsAs(const std::vector<Build>& builds) {
  DirectoryStore store(TestFolder::engine, 0);
  std::u16string seen = u"?";
  for (int i = 0; i < kEntries; ++i) {
    SubscriberRecord r{};
    std::u16string now = u"mixed";
    if (store.lookup(kArea, 1000 + i, r) == 0) {
      now = u"";
    } else {
      for (const Build& b : builds) {
        if (std::u16string(r.name) == nameOf(b, i)) now = b.tag;
      }
    }
    if (seen != u"?" && now != seen) return u"mixed";
    seen = now;
  }
  return seen;
}

std::string utf8(const std::u16string& s) { return std::string(s.begin(), s.end()); }

// Runs the build in a child process that kills itself just before its n-th file step.
// True when it was killed, false when it ran to its end.
bool buildKilledAt(const Build& b, int n) {
  pid_t pid = ::fork();
  if (pid == 0) {
    platform::FileFaults::killAt(n);
    ::_exit(write(b) == 1 ? 0 : 3);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (WIFSIGNALED(status)) return WTERMSIG(status) == SIGKILL;
  EXPECT_EQ(WEXITSTATUS(status), 0);
  return false;
}

TEST(InterruptedBuild, AKillAtAnyStepLeavesOnePairWholeAndTheNextWriterPutsItInOrder) {
  const Build old{u"Cũ"}, fresh{u"Mới hơn nhiều"}, refused{u"Bị từ chối", true}, third{u"Ba"};
  for (bool withOld : {true, false}) {
    int steps = 0;
    for (int n = 1; n < 200; ++n) {
      SCOPED_TRACE((withOld ? "over an old pair, step " : "first build, step ") + std::to_string(n));
      TestFolder folder;
      if (withOld) {
        ASSERT_EQ(write(old), 1);
      }
      bool killed = buildKilledAt(fresh, n);
      std::u16string before = readsAs({old, fresh});
      EXPECT_TRUE(before == (withOld ? old.tag : u"") || before == fresh.tag) << utf8(before);

      // A writer that writes nothing of its own still finishes or undoes what was left.
      EXPECT_EQ(write(refused), 0);
      std::u16string after = readsAs({old, fresh});
      EXPECT_TRUE(after == (withOld ? old.tag : u"") || after == fresh.tag) << utf8(after);
      EXPECT_EQ(folder.listing(), after.empty() ? ".lock " : ".lock A023.idx A023.vns ");

      ASSERT_EQ(write(third), 1);
      EXPECT_EQ(readsAs({third}), third.tag);
      EXPECT_EQ(folder.listing(), ".lock A023.idx A023.vns ");
      if (!killed) break;
      ++steps;
    }
    // The build has more file steps than its two renames.
    EXPECT_GT(steps, 8);
  }
}

TEST(InterruptedBuild, ReadersWhileBuildsReplaceThePairSeeOneBuildWhole) {
  const Build a{u"An"}, b{u"Bình Minh Trần Văn"};
  TestFolder folder;
  ASSERT_EQ(write(a), 1);
  pid_t pid = ::fork();
  if (pid == 0) {
    for (int k = 0; k < 60; ++k) {
      if (write(k % 2 == 0 ? b : a) != 1) ::_exit(3);
    }
    ::_exit(0);
  }
  DirectoryStore store(TestFolder::engine, 0);
  int lookups = 0, wrong = 0;
  int status = 0;
  while (::waitpid(pid, &status, WNOHANG) == 0) {
    for (int i = 0; i < kEntries; i += 7) {
      SubscriberRecord r{};
      ++lookups;
      if (store.lookup(kArea, 1000 + i, r) != 1) {
        ++wrong;
        continue;
      }
      std::u16string name(r.name);
      if (name != nameOf(a, i) && name != nameOf(b, i)) ++wrong;
    }
  }
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_GT(lookups, 0);
  EXPECT_EQ(wrong, 0) << "of " << lookups << " lookups";
}

// A whole build replaces the pair just as a lookup opens one file after the other: the
// lookup sees that its index went away meanwhile and opens the pair again.
TEST(InterruptedBuild, ABuildBetweenAReadersTwoOpensIsSeenAndTheReaderOpensAgain) {
  const Build a{u"An"}, b{u"Bình Minh Trần Văn"};
  DirectoryStore store(TestFolder::engine, 0);
  for (int step = 1; step <= 3; ++step) {
    SCOPED_TRACE(step);
    TestFolder folder;
    ASSERT_EQ(write(a), 1);
    int built = 0;
    platform::FileFaults::runAt(step, [&] { built = write(b); });
    SubscriberRecord r{};
    int found = store.lookup(kArea, 1000 + 7, r);
    platform::FileFaults::disarm();
    EXPECT_EQ(built, 1);
    ASSERT_EQ(found, 1);
    std::u16string name(r.name);
    EXPECT_TRUE(name == nameOf(a, 7) || name == nameOf(b, 7)) << utf8(name);
    EXPECT_EQ(readsAs({a, b}), b.tag);
  }
}

}  // namespace
