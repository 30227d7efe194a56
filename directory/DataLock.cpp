#include "directory/DataLock.h"

#include <cstdint>
#include <string>

namespace {

constexpr std::int64_t privateSlot = 0;

// Every 32-bit area code has a slot of its own after the private store's.
std::int64_t areaSlot(INT areaCode) { return 1 + static_cast<std::int64_t>(static_cast<std::uint32_t>(areaCode)); }

}  // namespace

std::u16string dataLockPath(LPCWSTR folder) {
  return folder == nullptr ? std::u16string() : std::u16string(folder) + u"\\.lock";
}

PrivateStoreLock::PrivateStoreLock(LPCWSTR folder)
    : platform::FileLock(folder == nullptr ? nullptr : dataLockPath(folder).c_str(), privateSlot) {}

AreaLock::AreaLock(LPCWSTR folder, INT areaCode)
    : platform::FileLock(folder == nullptr ? nullptr : dataLockPath(folder).c_str(), areaSlot(areaCode)) {}
