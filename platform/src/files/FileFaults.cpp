#include "platform/FileFaults.h"

namespace platform {
namespace {
int failAtCount = 0;
int seen = 0;
}  // namespace

void FileFaults::failAt(int n) {
  failAtCount = n;
  seen = 0;
}

int FileFaults::count() { return seen; }

bool FileFaults::shouldFail(FileOperation) {
  ++seen;
  return failAtCount > 0 && seen == failAtCount;
}

}  // namespace platform
