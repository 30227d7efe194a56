#include "dialogs/ProvinceData.h"

#include <cstdint>

#include "device/files.h"
#include "directory/DataFiles.h"
#include "platform/FileOps.h"

namespace {

constexpr int indexEntrySize = 12;

// The data files are only read: opened read-only, so that data on a read-only card counts.
bool opens(int formatted, const WCHAR* path) { return formatted && device::openFile(path, u"rb") != nullptr; }

}  // namespace

int provinceDataPresent(LPCWSTR folder, INT areaCode) {
  WCHAR indexPath[pathCapacity];
  WCHAR recordPath[pathCapacity];
  const bool index = opens(formatIndexPath(folder, areaCode, indexPath), indexPath);
  const bool records = opens(formatRecordPath(folder, areaCode, recordPath), recordPath);
  return index && records ? 1 : 0;
}

INT provinceIndexEntries(LPCWSTR folder, INT areaCode) {
  WCHAR path[pathCapacity];
  if (!formatIndexPath(folder, areaCode, path)) return 0;
  device::FileStream file = device::openFile(path, u"rb");
  if (!file) return 0;
  const std::int64_t size = platform::fileSize(file.get());
  if (size <= 0) return 0;
  const std::int64_t entries = size / indexEntrySize;
  return entries > INT32_MAX ? INT32_MAX : static_cast<INT>(entries);
}
