/*
 * Gives a new device a data folder with sample subscribers, and reports success or failure through
 * tellAtStart. Whatever already stands at the folder's path, even an empty folder, is left
 * untouched and unreported.
 */
#include "app/FirstStartData.h"

#include <filesystem>
#include <string>
#include <system_error>

#include "directory/SampleDirectory.h"
#include "messages/Messages.h"
#include "platform/FileSystem.h"
#include "platform/Script.h"
#include "settings/Settings.h"

void laySampleDirectoryOnFirstStart() {
  Settings record{};
  if (!readSettings(record)) setDefaultSettings(record);
  const std::u16string folder(record.Path);
  const auto host = platform::resolvePath(folder);
  std::error_code ec;
  // exists gives false on an error too; ec, tested after it, keeps an unreadable path from passing
  // for a missing one.
  if (!host || std::filesystem::exists(*host, ec) || ec) return;
  std::filesystem::create_directories(*host, ec);
  std::string error;
  if (ec || !SampleDirectory::write(folder, 1, error)) {
    platform::tellAtStart(messages::fill(messages::tr("kestrelcallerbox: the sample directory cannot be laid in %1"),
                                         {host->string()}) +
                          (error.empty() ? "" : ": ") + error);
    return;
  }
  platform::tellAtStart(
      messages::fill(messages::tr("kestrelcallerbox: a new device: the sample directory is laid in %1"), {host->string()}));
}
