#include "app/FirstStartData.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "directory/SampleDirectory.h"
#include "platform/FileSystem.h"
#include "settings/Settings.h"

void laySampleDirectoryOnFirstStart() {
  Settings record{};
  if (!readSettings(record)) setDefaultSettings(record);
  const std::u16string folder(record.Path);
  const auto host = platform::resolvePath(folder);
  std::error_code ec;
  if (!host || std::filesystem::exists(*host, ec) || ec) return;
  std::filesystem::create_directories(*host, ec);
  std::string error;
  if (ec || !SampleDirectory::write(folder, 1, error)) {
    std::fprintf(stderr, "kestrelcallerbox: the sample directory cannot be laid in %s%s%s\n", host->c_str(),
                 error.empty() ? "" : ": ", error.c_str());
    return;
  }
  std::fprintf(stderr, "kestrelcallerbox: a new device: the sample directory is laid in %s\n", host->c_str());
}
