#pragma once
// An advisory lock on one slot (one byte) of a lock file, so that the writers of a data
// folder, in any process, take turns for the whole of a read-check-write. The lock is the
// process's until it is released, the process ends or the process is killed. Taking a slot
// that the same thread holds already nests; readers take no lock.

#include <cstdint>
#include <string>

#include "device/types.h"

namespace platform {

class FileLock {
 public:
  // Waits until the slot of the lock file at path (device or host path, made when missing)
  // is free and takes it.
  FileLock(LPCWSTR path, std::int64_t slot);
  ~FileLock();
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

  bool held() const { return held_; }
  // Why the lock could not be taken (an errno value), 0 when held.
  int error() const { return error_; }

 private:
  bool held_ = false;
  int error_ = 0;
  std::string host_;
  std::int64_t slot_ = 0;
};

}  // namespace platform
