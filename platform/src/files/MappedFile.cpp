#include "platform/MappedFile.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "device/files.h"

namespace platform {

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

MappedFile::~MappedFile() {
  if (data_ != nullptr) ::munmap(const_cast<BYTE*>(data_), size_);
}

}  // namespace platform
