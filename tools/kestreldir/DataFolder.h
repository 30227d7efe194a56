#pragma once
// The data folder on the host, and the form in which the engine is handed it. The engine
// builds its file names in buffers of a few dozen units, which a host folder such as the
// device's own data folder would overflow; so the tool roots the device at the data folder
// and hands the engine that root.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "device/types.h"

struct IndexEntry;
struct ListedLookup;

class DataFolder {
 public:
  // <device root>/Storage Card/KestrelCallerBox/DB, the device root being
  // $XDG_DATA_HOME/kestrelcallerbox/device or ~/.local/share/kestrelcallerbox/device.
  static std::optional<std::filesystem::path> defaultPath();

  // The folder given (UTF-8) or the default. With create the folder is made when missing;
  // without it a missing folder is an error. 1, or 0 with error.
  int open(const std::optional<std::string>& given, bool create, std::string& error);

  const std::filesystem::path& hostPath() const { return host_; }
  // The folder as the engine takes it.
  LPCWSTR engineFolder() const;
  std::string displayName(const std::u16string& enginePath) const;

  // Whether both data files of areaCode open, with the index's entry count.
  bool areaData(INT areaCode, INT& entries) const;
  // The first file of areaCode's pair that does not open, as a host path (with the system's
  // reason when it is there and cannot be read); empty when both do.
  std::string missingAreaFile(INT areaCode) const;
  // The name of the first file of areaCode's pair that is there (readable or not); empty
  // when neither is.
  std::string presentAreaFile(INT areaCode) const;
  // The first file of areaCode's pair that is there and cannot be read, with the system's
  // reason; empty when none is.
  std::string unreadableAreaFile(INT areaCode) const;
  // The engine takes a private store it cannot read for an empty one, as the program must;
  // the tool says what it could not read. Empty when the store reads or is missing.
  std::string unreadablePrivateStore() const;
  // When the index of areaCode holds localNumber but its record cannot be read, the record
  // file and the entry; else empty.
  std::string damagedEntry(INT areaCode, INT localNumber) const;
  // The same from what a lookup of areaCode found on the way, without a search of its own.
  std::string damagedEntry(INT areaCode, const ListedLookup& found) const;
  // The damaged entries among entries from..to-1 of areaCode's index, a line for each of the
  // first shown; count is set to how many there are in all.
  std::vector<std::string> damagedEntries(INT areaCode, INT from, INT to, std::size_t shown, INT& count) const;
  // Which pair of files the areas have in place: the same text as long as no build has
  // replaced any of them.
  std::string areasGeneration(const std::vector<INT>& areaCodes) const;
  // The damage of areaCode's index that the format would pass over in silence: a last entry
  // cut short, which readers ignore, and entries out of order, around which the binary
  // search goes astray. A line for each; none when the index is whole or does not open.
  std::vector<std::string> indexDamage(INT areaCode) const;
  // One damaged entry, for an error line.
  std::string damagedEntryText(const std::u16string& recordPath, INT index, const IndexEntry& entry) const;

 private:
  std::filesystem::path host_;
};
