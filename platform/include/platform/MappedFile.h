#pragma once
// A whole file seen read-only in memory for the life of the object: for writers that
// rearrange what they wrote before, and for readers that visit a file out of order.

#include <cstddef>
#include <cstdio>

#include "device/types.h"

namespace platform {

class MappedFile {
 public:
  // path is a device path (a host path while no root is set).
  explicit MappedFile(LPCWSTR path);
  // The file of an open stream as it is now; the stream may be closed afterwards.
  explicit MappedFile(FILE* file);
  ~MappedFile();
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;

  // False when the file could not be opened or mapped; an empty file maps with no data.
  bool isOpen() const { return open_; }
  const BYTE* data() const { return data_; }
  std::size_t size() const { return size_; }

  // Lets the file go before the object ends (no data afterwards), the page tables of a large
  // mapping taken down a stretch per thread, up to threads at once: for a file read all over,
  // that is most of the cost of unmapping it.
  void release(int threads = 1);

 private:
  void map(FILE* file);

  const BYTE* data_ = nullptr;
  std::size_t size_ = 0;
  bool open_ = false;
};

// For a program that ends when its work does: a mapping let go of is then left in place for the
// end of the process, which takes the whole address space down at once. Unmapping it while the
// process still runs costs more: every core that ran one of its threads is asked to drop what
// it cached of the page tables. The pages are the file's own, so nothing is held that the
// system could not take back.
void leaveMappingsToExit();

}  // namespace platform
