#include "platform/MappedFile.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <system_error>
#include <thread>
#include <vector>

#include "device/files.h"

namespace platform {

namespace {

// A stretch of a mapping smaller than this is not worth a thread of its own.
constexpr std::size_t releaseStretch = std::size_t{8} << 20;

std::atomic<bool> leftToExit{false};

}  // namespace

void leaveMappingsToExit() { leftToExit.store(true, std::memory_order_relaxed); }

MappedFile::MappedFile(LPCWSTR path) {
  device::FileStream file = device::openFile(path, u"rb");
  map(file.get());
}

MappedFile::MappedFile(FILE* file) { map(file); }

void MappedFile::map(FILE* file) {
  if (file == nullptr) return;
  struct stat st {};
  int fd = ::fileno(file);
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0) return;
  size_ = static_cast<std::size_t>(st.st_size);
  if (size_ == 0) {
    open_ = true;
    return;
  }
  void* view = ::mmap(nullptr, size_, PROT_READ, MAP_PRIVATE, fd, 0);
  if (view == MAP_FAILED) {
    size_ = 0;
    return;
  }
  data_ = static_cast<const BYTE*>(view);
  open_ = true;
}

MappedFile::~MappedFile() { release(); }

void MappedFile::release(int threads) {
  if (data_ == nullptr) return;
  if (leftToExit.load(std::memory_order_relaxed)) {
    data_ = nullptr;
    size_ = 0;
    return;
  }
  BYTE* data = const_cast<BYTE*>(data_);
  const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  const std::size_t pieces = std::min(static_cast<std::size_t>(std::max(threads, 1)), size_ / releaseStretch);
  if (pieces > 1) {
    const std::size_t stretch = (size_ / pieces + page - 1) / page * page;
    // Dropping the pages of a stretch leaves the mapping as it is, so that the stretches are
    // taken down side by side; the unmapping after them has little left to do.
    auto drop = [data, stretch, size = size_](std::size_t from) {
      ::madvise(data + from, std::min(stretch, size - from), MADV_DONTNEED);
    };
    std::vector<std::thread> helpers;
    for (std::size_t from = stretch; from < size_; from += stretch) {
      try {
        helpers.emplace_back(drop, from);
      } catch (const std::system_error&) {
        drop(from);
      }
    }
    drop(0);
    for (std::thread& helper : helpers) helper.join();
  }
  ::munmap(data, size_);
  data_ = nullptr;
  size_ = 0;
}

}  // namespace platform
