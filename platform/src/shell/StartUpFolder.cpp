/*
 * Tells whether a shortcut in the device's StartUp folder launches the running module, reading the
 * target of each .lnk there until one matches.
 */
#include "platform/StartUpFolder.h"

#include <string>

#include "device/shortcuts.h"
#include "device/winbase.h"
#include "platform/Module.h"
#include "platform/Shortcut.h"

namespace platform {

bool startUpStartsProgram() {
  const std::u16string module = moduleFileName();
  WCHAR folder[MAX_PATH] = {};
  if (module.empty() || !SHGetSpecialFolderPath(nullptr, folder, CSIDL_STARTUP, FALSE)) return false;
  const std::u16string prefix = std::u16string(folder) + u"\\";
  WIN32_FIND_DATA found{};
  HANDLE search = FindFirstFile((prefix + u"*.lnk").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return false;
  bool starts = false;
  do {
    const auto target = readShortcutTarget(prefix + found.cFileName);
    // A target kept in quotes counts as well; the comparison is exact, letter case included.
    starts = target && (*target == module || *target == u'"' + module + u'"');
  } while (!starts && FindNextFile(search, &found));
  FindClose(search);
  return starts;
}

}  // namespace platform
