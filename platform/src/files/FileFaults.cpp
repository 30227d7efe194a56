/*
 * Counts the file steps that ask shouldFail and, at a chosen count, fails the step, kills the
 * process or runs given work. Arming one of the three disarms the others and restarts the count;
 * the work set by runBefore stays.
 */
#include "platform/FileFaults.h"

#include <cerrno>
#include <csignal>
#include <utility>

namespace platform {
namespace {
int failAtCount = 0;
int killAtCount = 0;
int runAtCount = 0;
std::function<void()> runAtWork;
int seen = 0;
std::function<void(int)> beforeWork;
bool inBeforeWork = false;
}  // namespace

void FileFaults::failAt(int n) {
  failAtCount = n;
  killAtCount = 0;
  runAtCount = 0;
  runAtWork = nullptr;
  seen = 0;
}

void FileFaults::killAt(int n) {
  failAt(0);
  killAtCount = n;
}

void FileFaults::runAt(int n, std::function<void()> work) {
  failAt(0);
  runAtCount = n;
  runAtWork = std::move(work);
}

void FileFaults::runBefore(std::function<void(int n)> work) { beforeWork = std::move(work); }

int FileFaults::count() { return seen; }

bool FileFaults::shouldFail(FileOperation) {
  if (runAtCount < 0 || inBeforeWork) return false;  // inside the work
  ++seen;
  if (beforeWork) {
    inBeforeWork = true;
    beforeWork(seen);
    inBeforeWork = false;
  }
  if (runAtCount > 0 && seen == runAtCount && runAtWork) {
    // Moved to a local first, so the work may arm something itself without destroying the function
    // being run. The count of -1 keeps its own file steps uncounted.
    std::function<void()> work = std::move(runAtWork);
    runAtWork = nullptr;
    runAtCount = -1;
    work();
    runAtCount = 0;
  }
  if (killAtCount > 0 && seen == killAtCount) std::raise(SIGKILL);
  if (failAtCount > 0 && seen == failAtCount) {
    errno = EIO;
    return true;
  }
  return false;
}

}  // namespace platform
