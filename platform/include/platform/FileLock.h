#pragma once
// An advisory lock on one slot (one byte) of a lock file, so that the writers of a data
// folder, in any process, take turns for the whole of a read-check-write. The lock is the
// process's until it is released, the process ends or the process is killed. Taking a slot
// that the same thread holds already nests; readers take no lock.
//
// The lock file is as private as the folder it lies in: made with the folder's owner and
// its mode, never wider than 0644; a lock file of another user, or a link at its name, is
// refused. A slot held by another process is waited for a bounded time, with one line on
// standard error once the wait grows long, and then given up.

#include <cstdint>
#include <string>

#include <sys/types.h>

#include "device/types.h"

namespace platform {

class FileLock {
 public:
  // Waits until the slot of the lock file at path (device or host path, made when missing)
  // is free and takes it, or gives up after waitLimit().
  FileLock(LPCWSTR path, std::int64_t slot);
  ~FileLock();
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

  bool held() const { return held_; }
  // Why the lock could not be taken (an errno value: EWOULDBLOCK when another process held
  // it all the time, EPERM for a lock file of another user), 0 when held.
  int error() const { return error_; }
  // The same as a readable reason (UTF-8).
  std::string reason() const;

  // How long a slot held by another process is waited for (tests shorten it).
  static int waitLimitMilliseconds();
  static void setWaitLimit(int milliseconds);

 private:
  bool held_ = false;
  int error_ = 0;
  long holder_ = 0;   // the process that held the slot, when the system tells
  long owner_ = -1;   // the owner of a refused lock file, when known
  std::string host_;
  std::int64_t slot_ = 0;
};

}  // namespace platform
