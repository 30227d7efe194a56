#include "directory/AreaBackup.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>

#include "directory/DataFiles.h"
#include "messages/Messages.h"
#include "platform/FileSystem.h"

namespace {

constexpr char16_t kBackupSuffix[] = u".bak";

// A second name for the file where the file system has links (the old pair's inodes stay
// when the build renames the new pair over them); a copy elsewhere, such as on a card's FAT.
bool keepOne(const std::filesystem::path& file, const std::filesystem::path& backup, std::string& error) {
  std::error_code ec;
  std::filesystem::remove(backup, ec);
  if (::link(file.c_str(), backup.c_str()) == 0) return true;
  std::filesystem::path work = backup;
  work += ".tmp";
  std::filesystem::remove(work, ec);
  if (std::filesystem::copy_file(file, work, ec) && (std::filesystem::rename(work, backup, ec), !ec)) return true;
  std::filesystem::remove(work, ec);
  error = messages::fill(messages::tr("%1: the backup cannot be written: %2"),
                         {backup.string(), ec ? ec.message() : std::strerror(errno)});
  return false;
}

}  // namespace

std::u16string indexBackupPath(LPCWSTR folder, INT areaCode) { return indexFilePath(folder, areaCode) + kBackupSuffix; }
std::u16string recordBackupPath(LPCWSTR folder, INT areaCode) {
  return recordFilePath(folder, areaCode) + kBackupSuffix;
}

int keepAreaBackup(LPCWSTR folder, INT areaCode, std::string& error) {
  if (indexFilePath(folder, areaCode).empty()) {
    error = messages::tr("the data folder's path is too long for the area's file names");
    return 0;
  }
  auto index = platform::resolvePath(indexFilePath(folder, areaCode));
  auto records = platform::resolvePath(recordFilePath(folder, areaCode));
  auto indexBackup = platform::resolvePath(indexBackupPath(folder, areaCode));
  auto recordBackup = platform::resolvePath(recordBackupPath(folder, areaCode));
  if (!index || !records || !indexBackup || !recordBackup) {
    error = messages::tr("the data folder's path is too long for the backup's names");
    return 0;
  }
  // A file of the pair that is missing leaves no backup of an earlier build in its place.
  for (auto [file, backup] : {std::pair{*index, *indexBackup}, std::pair{*records, *recordBackup}}) {
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) {
      std::filesystem::remove(backup, ec);
      continue;
    }
    // Named after the file as it is spelled ("a04.IDX.bak"), which the device's names match.
    std::filesystem::path spelled = file;
    spelled += ".bak";
    if (spelled != backup) std::filesystem::remove(backup, ec);
    if (!keepOne(file, spelled, error)) return 0;
  }
  return 1;
}
