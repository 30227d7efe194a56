#include "platform/FileFaults.h"

#include <cerrno>
#include <csignal>

namespace platform {
namespace {
int failAtCount = 0;
int killAtCount = 0;
int seen = 0;
}  // namespace

void FileFaults::failAt(int n) {
  failAtCount = n;
  killAtCount = 0;
  seen = 0;
}

void FileFaults::killAt(int n) {
  failAtCount = 0;
  killAtCount = n;
  seen = 0;
}

int FileFaults::count() { return seen; }

bool FileFaults::shouldFail(FileOperation) {
  ++seen;
  if (killAtCount > 0 && seen == killAtCount) std::raise(SIGKILL);
  if (failAtCount > 0 && seen == failAtCount) {
    errno = EIO;
    return true;
  }
  return false;
}

}  // namespace platform
