#pragma once
// A seam through which tests make file operations fail, to sweep the failing step of an
// operation (the 1st, the 2nd, ... until none fails) and check that nothing stored is lost;
// or end the process there, as a kill at that step would, or do there what another process
// might.

#include <functional>

namespace platform {

enum class FileOperation { open, write, flush, sync, rename, remove, link, lock };

class FileFaults {
 public:
  // Fail the n-th counted operation from now on (1-based), with errno EIO; 0 disarms.
  static void failAt(int n);
  static void disarm() { failAt(0); }
  // The process kills itself (SIGKILL) just before the n-th counted operation; 0 disarms.
  static void killAt(int n);
  // Runs work just before the n-th counted operation from now on (once; work's own
  // operations are not counted): what another process might do at that moment.
  static void runAt(int n, std::function<void()> work);
  // Runs work(n) just before every counted operation n, whatever failAt, killAt or runAt
  // arm (work's own operations are not counted): another process that takes a step between
  // each two of this one's. nullptr stops it.
  static void runBefore(std::function<void(int n)> work);
  // Counted operations since the last failAt, killAt or runAt.
  static int count();
  // Called by every counted operation; true when this one must fail.
  static bool shouldFail(FileOperation op);
};

}  // namespace platform
