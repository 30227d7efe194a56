/*
 * Stores the device path of the module, cut at its first NUL, and copies it into the buffers of
 * GetModuleFileName callers.
 */
#include "platform/Module.h"

#include <algorithm>

#include "device/winbase.h"

namespace platform {
namespace {

std::u16string& modulePath() {
  static std::u16string path;
  return path;
}

}  // namespace

void setModuleFileName(std::u16string_view devicePath) { modulePath() = std::u16string(devicePath.substr(0, devicePath.find(u'\0'))); }

std::u16string moduleFileName() { return modulePath(); }

}  // namespace platform

DWORD GetModuleFileName(HMODULE, LPWSTR buffer, DWORD size) {
  if (buffer == nullptr || size == 0) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  const std::u16string& path = platform::modulePath();
  if (path.empty()) {
    buffer[0] = 0;
    SetLastError(ERROR_MOD_NOT_FOUND);
    return 0;
  }
  // Cut short, the text is still terminated inside the buffer.
  const std::size_t units = std::min<std::size_t>(path.size(), size - 1);
  std::copy_n(path.begin(), units, buffer);
  buffer[units] = 0;
  // A path of 8 units with size 5 copies 4, puts the terminator at index 4 and returns 5; size 9
  // holds it whole and returns 8.
  if (units < path.size()) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return size;
  }
  SetLastError(ERROR_SUCCESS);
  return static_cast<DWORD>(units);
}
