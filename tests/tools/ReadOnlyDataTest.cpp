// Data that can be read and not written (a read-only card, files of another user) reads in
// full: the directory files and the private store are opened only for reading.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include "TestFolder.h"
#include "directory/DirectoryStore.h"
#include "directory/DirectoryWriter.h"
#include "directory/PrivateStore.h"
#include "directory/SearchRequest.h"
#include "directory/SubscriberRecord.h"

namespace {

namespace fs = std::filesystem;

constexpr uid_t kNobody = 65534;

void setModes(const fs::path& folder, fs::perms folderMode, fs::perms fileMode) {
  fs::permissions(folder, folderMode);
  for (const auto& e : fs::directory_iterator(folder)) fs::permissions(e.path(), fileMode);
}

// Runs body in a child process that may read the folder and write nothing in it: as the
// user nobody when the tests run as root (whom no permission stops), else as the user
// itself over files made read-only. True when body returned true.
bool readOnly(const TestFolder& folder, const std::function<bool()>& body) {
  setModes(folder.path(), fs::perms(0555), fs::perms(0444));
  pid_t pid = ::fork();
  if (pid == 0) {
    if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0))
      ::_exit(2);
    ::_exit(body() ? 0 : 1);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  setModes(folder.path(), fs::perms(0755), fs::perms(0644));
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST(ReadOnlyData, LookupSearchAndPrivateEntriesRead) {
  TestFolder folder;
  DirectoryWriter writer(TestFolder::engine, 4);
  writer.add(38251234, u"Nguyễn Văn An", u"25 Hàng Bài");
  writer.add(38251235, u"Trần Thị Bích", u"Phố Huế");
  ASSERT_EQ(writer.commit(), 1);
  SubscriberRecord own{};
  own.areaCode = 8;
  own.localNumber = 39305555;
  std::u16string(u"Anh Tuấn").copy(own.name, 100);
  ASSERT_NE(appendPrivate(TestFolder::engine, own), 0);

  EXPECT_TRUE(readOnly(folder, [] {
    DirectoryStore store(TestFolder::engine, 0);
    SubscriberRecord r{};
    bool directory = store.lookup(4, 38251234, r) == 1 && std::u16string(r.name) == u"Nguyễn Văn An";
    bool privately = store.lookup(8, 39305555, r) == 1 && std::u16string(r.name) == u"Anh Tuấn";

    SearchRequest request{};
    request.areaCode = 4;
    std::u16string(u"trần").copy(request.keyword, 10);
    request.byName = 1;
    request.pageSize = 10;
    request.timeBudget = 30;
    static SubscriberRecord results[SearchResults::capacity];
    INT count = 0;
    bool searched = store.search(request, results, count) == 1 && count == 1 && results[0].localNumber == 38251235;
    return directory && privately && searched;
  }));
}

}  // namespace
