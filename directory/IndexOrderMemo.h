#pragma once
// That an area's index file was found with its entries in order, kept in the cache folder for
// as long as it is the same file, unchanged: a lookup that misses then need not read the whole
// index again to tell whether it missed because the index is out of order.

#include <cstdint>
#include <ctime>
#include <string>

#include "device/types.h"
#include "directory/CacheFolder.h"

class IndexOrderMemo {
 public:
  // The index of areaCode, open as the host descriptor indexFile; what the file is is taken
  // from it now.
  IndexOrderMemo(INT areaCode, int indexFile);

  // Whether a memo says this very file, as it is now, has its entries in order.
  bool inOrder() const;
  // What a read of the whole file found. In order, the memo is written, but only for a file
  // last changed at least a second before now (the clock's seconds): a change within the same
  // tick of the clock as the one before could leave its times as they were. Out of order, the
  // memo goes.
  void remember(bool inOrder, std::time_t now = std::time(nullptr)) const;

 private:
  std::uint64_t identity_[cache::identityWords] = {};
  std::string path_;
};
