#include "dialogs/ProvinceData.h"

#include <cstdint>

#include "device/files.h"
#include "directory/AreaFiles.h"
#include "directory/DataFiles.h"
#include "platform/FileOps.h"

namespace {

constexpr int indexEntrySize = 12;

}  // namespace

// Both files of one build, as lookups and searches read them also while a build replaces them.
int provinceDataPresent(LPCWSTR folder, INT areaCode) {
  device::FileStream index, records;
  return openAreaFiles(folder, areaCode, index, records);
}

INT provinceIndexEntries(LPCWSTR folder, INT areaCode) {
  device::FileStream file, records;
  if (!openAreaFiles(folder, areaCode, file, records)) {
    // An index without its record file still tells its size.
    WCHAR path[pathCapacity];
    if (!formatIndexPath(folder, areaCode, path)) return 0;
    file = device::openFile(path, u"rb");
  }
  if (!file) return 0;
  const std::int64_t size = platform::fileSize(file.get());
  if (size <= 0) return 0;
  const std::int64_t entries = size / indexEntrySize;
  return entries > INT32_MAX ? INT32_MAX : static_cast<INT>(entries);
}
