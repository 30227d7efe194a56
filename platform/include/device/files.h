#pragma once
// Buffered file streams opened by wide path, as the device's C library offers them.
// A device path ("\Storage Card\...", or without the leading backslash) resolves under the
// device root, names matching without regard to case; a path that would leave the root opens
// nothing. While no device root is set (the command-line tool), the path is a host path.

#include <cstdio>
#include <memory>

#include "device/types.h"

// Opens a stream with a mode text such as u"rb", u"r+b", u"a+b" or u"w+b"; null on failure.
FILE* _wfopen(LPCWSTR path, LPCWSTR mode);

namespace device {

struct FileCloser {
  void operator()(FILE* f) const noexcept;
};

// Owns an open stream; closing happens on every path out of the owner's scope.
using FileStream = std::unique_ptr<FILE, FileCloser>;

inline FileStream openFile(LPCWSTR path, LPCWSTR mode) { return FileStream(_wfopen(path, mode)); }

}  // namespace device
