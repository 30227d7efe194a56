#pragma once
// An area's entries in the order their records lie in the record file, for a pass over a record
// file laid in another order than its index. Putting them in that order costs about as much as
// the pass itself, so the order is kept in the user's cache folder ($XDG_CACHE_HOME, or
// ~/.cache, then kestrelcallerbox/order) and used again for as long as both files are the
// same files, unchanged: device, inode, size, and times of last change as when it was made.
// Without a cache folder that can be written, the order made lasts as long as the object.

#include <cstdint>
#include <memory>
#include <string>

#include "device/types.h"
#include "directory/RecordSweep.h"

struct PassArea;

class RecordOrder {
 public:
  // The area whose index and record files are open as the host descriptors indexFile and
  // recordFile; what the files are is taken from them now.
  RecordOrder(INT areaCode, int indexFile, int recordFile);
  ~RecordOrder();
  RecordOrder(const RecordOrder&) = delete;
  RecordOrder& operator=(const RecordOrder&) = delete;

  // The order of area (the files given): read from the cache, or made now and stored there for
  // the next time. False when it can be neither (an area of more entries than an order holds,
  // files that cannot be told apart, no memory). The order lasts as long as the object.
  bool order(const PassArea& area, SweptOrder& order);
  // The order given was found damaged as it was used: it is dropped, from the cache too, and
  // made anew at the next call.
  void reject();

  // The cache folder's orders are kept in, from the environment: empty when neither
  // XDG_CACHE_HOME nor HOME is set.
  static std::string folder();

 private:
  struct Held;
  bool load(const PassArea& area);
  void store() const;

  std::uint64_t identity_[10] = {};
  bool known_ = false;
  std::string path_;
  bool tried_ = false;
  std::unique_ptr<Held> held_;
};
