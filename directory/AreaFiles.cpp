/*
 * Builds the index, record and journal paths of an area and opens the first two as a pair; a pair
 * with empty paths means that a name did not fit.
 */
#include "directory/AreaFiles.h"

#include <cerrno>

#include "directory/DataFiles.h"

platform::FilePair areaFilePair(LPCWSTR folder, INT areaCode) {
  WCHAR indexPath[pathCapacity];
  WCHAR recordPath[pathCapacity];
  if (!formatIndexPath(folder, areaCode, indexPath) || !formatRecordPath(folder, areaCode, recordPath)) return {};
  std::string digits = std::to_string(areaCode);
  std::u16string journal = std::u16string(folder) + u"\\A0" + std::u16string(digits.begin(), digits.end()) + u".journal";
  return {indexPath, recordPath, journal};
}

int openAreaFiles(LPCWSTR folder, INT areaCode, device::FileStream& index, device::FileStream& records) {
  platform::FilePair pair = areaFilePair(folder, areaCode);
  if (pair.first.empty()) {
    // openPair is not reached here, so the reason is set by hand.
    errno = ENAMETOOLONG;
    return 0;
  }
  return platform::openPair(pair, index, records);
}
