#pragma once
// The writers' lock of a data folder: the lock file ".lock" beside the data, one slot for the
// private store and one for each area code's pair of directory files. A writer holds it for
// its whole read-check-write; readers take none.

#include <string>

#include "device/types.h"
#include "platform/FileLock.h"

// The lock file of folder.
std::u16string dataLockPath(LPCWSTR folder);

class PrivateStoreLock : public platform::FileLock {
 public:
  explicit PrivateStoreLock(LPCWSTR folder);
};

class AreaLock : public platform::FileLock {
 public:
  AreaLock(LPCWSTR folder, INT areaCode);
};
