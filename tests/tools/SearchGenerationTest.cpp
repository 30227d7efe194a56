// A search --all that runs while a build replaces its area shows pages of one build only,
// and says so when it had to stop.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "TestFolder.h"
#include "ToolProcesses.h"

namespace {

std::string subscribers(const std::string& build) {
  std::string tsv;
  for (int i = 0; i < 4000; ++i) tsv += std::to_string(30000000 + i) + "\tTên " + build + " " + std::to_string(i) + "\t\n";
  return tsv;
}

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The search writes into a pipe that nobody reads until it is full, so that it waits there,
// between two of its pages, while the build runs.
TEST(SearchGeneration, AllPagesOfARunComeFromOneBuild) {
  for (const char* area : {"4", "all"}) {
    SCOPED_TRACE(area);
    TestFolder data;
    Processes p(data);
    ASSERT_EQ(p.run({"build", "--area", "4"}, subscribers("A")).status, 0);
    int out[2];
    ASSERT_EQ(::pipe(out), 0);
    const std::string errFile = (data.path() / ".." / (data.path().filename().string() + ".err")).string();
    pid_t search = ::fork();
    if (search == 0) {
      ::dup2(out[1], STDOUT_FILENO);
      int err = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      ::dup2(err, STDERR_FILENO);
      ::close(out[0]);
      ::execl(KESTRELDIR_PATH, KESTRELDIR_PATH, "--data", data.path().c_str(), "search", "--area", area, "--all",
              "--page-size", "100", "Tên", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(out[1]);
    // Full: what waits in the pipe no longer grows.
    int waiting = 0, before = -1;
    for (int tenths = 0; tenths < 100 && (waiting != before || waiting < 16384); ++tenths) {
      before = waiting;
      ::usleep(200000);
      ::ioctl(out[0], FIONREAD, &waiting);
    }
    ASSERT_GE(waiting, 16384) << "the search did not fill its pipe";
    ASSERT_EQ(p.run({"build", "--area", "4"}, subscribers("B")).status, 0);
    std::string shown;
    char chunk[65536];
    for (ssize_t n; (n = ::read(out[0], chunk, sizeof chunk)) > 0;) shown.append(chunk, static_cast<std::size_t>(n));
    ::close(out[0]);
    int status = 0;
    ::waitpid(search, &status, 0);
    const std::string err = data.read("../" + data.path().filename().string() + ".err");
    std::filesystem::remove(errFile);
    EXPECT_TRUE(has(shown, "Tên A 0 "));
    EXPECT_FALSE(has(shown, "Tên B ")) << "pages of two builds";
    EXPECT_EQ(WEXITSTATUS(status), 2);
    EXPECT_EQ(err, "kestreldir: search: the directory of " + std::string(area == std::string("4") ? "area 04" : "all areas") +
                       " was rebuilt while the search ran; the results above are from the directory as it was, the rest "
                       "is left out (search again)\n");
  }
}

}  // namespace
