// A private add or delete killed at any step: the store holds every entry it held, the one
// changed is wholly there or wholly gone, and the next writer finds the store in order.

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

#include "TestFolder.h"
#include "directory/PrivateStore.h"
#include "directory/SubscriberRecord.h"
#include "platform/FileFaults.h"

namespace {

SubscriberRecord entry(INT number, const std::u16string& name) {
  SubscriberRecord r{};
  r.areaCode = 4;
  r.localNumber = number;
  name.copy(r.name, 100);
  return r;
}

bool stored(INT number) { return privateExists(TestFolder::engine, number, 4) == 1; }

// True when the child was killed before the change ended.
bool killedAt(int n, const std::function<int()>& change) {
  pid_t pid = ::fork();
  if (pid == 0) {
    platform::FileFaults::killAt(n);
    ::_exit(change() ? 0 : 3);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

TEST(InterruptedPrivateWrite, AKillAtAnyStepLosesNothingAndHalvesNothing) {
  struct Change {
    const char* what;
    std::function<int()> run;
    INT changed;       // the number the change adds or removes
    bool adds;
  } changes[] = {
      {"add", [] { return appendPrivate(TestFolder::engine, entry(38250004, u"Mới")); }, 38250004, true},
      {"delete", [] { return deletePrivate(TestFolder::engine, 4, 38250002); }, 38250002, false},
  };
  for (const Change& c : changes) {
    int steps = 0;
    for (int n = 1; n < 50; ++n) {
      SCOPED_TRACE(std::string(c.what) + ", step " + std::to_string(n));
      TestFolder folder;
      for (INT number : {38250001, 38250002, 38250003}) ASSERT_NE(appendPrivate(TestFolder::engine, entry(number, u"Cũ")), 0);
      bool killed = killedAt(n, c.run);

      for (INT number : {38250001, 38250003}) EXPECT_TRUE(stored(number)) << number;
      bool changedThere = stored(c.changed);
      INT count = privateEntryCount(TestFolder::engine);
      EXPECT_EQ(count, changedThere ? 3 + (c.adds ? 1 : 0) : 3 - (c.adds ? 0 : 1));
      EXPECT_EQ(folder.read("UserData.dat").size() % PrivateEntry::size, 0u);
      if (!killed) EXPECT_EQ(changedThere, c.adds);

      ASSERT_NE(appendPrivate(TestFolder::engine, entry(38250009, u"Sau")), 0);
      EXPECT_TRUE(stored(38250009));
      EXPECT_EQ(folder.listing(), ".lock UserData.dat ");
      if (!killed) break;
      ++steps;
    }
    EXPECT_GT(steps, 2) << c.what;
  }
}

}  // namespace
