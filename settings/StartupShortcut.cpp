#include "settings/StartupShortcut.h"

#include <cstring>

#include "device/shortcuts.h"
#include "device/winbase.h"

namespace {

constexpr LPCWSTR shortcutFileName = u"\\kestrelcallerbox.lnk";
constexpr int pathCapacity = MAX_PATH;
constexpr WCHAR quote = u'"';

int boundedLength(const WCHAR* text, int capacity) {
  int n = 0;
  while (n < capacity && text[n] != 0) ++n;
  return n;
}

// Appends text to buffer (terminated, length units in use). False, with buffer unchanged,
// when it would not fit.
bool append(WCHAR (&buffer)[pathCapacity], int& length, const WCHAR* text, int count) {
  if (count < 0 || length + count >= pathCapacity) return false;
  std::memcpy(buffer + length, text, count * sizeof(WCHAR));
  length += count;
  buffer[length] = 0;
  return true;
}

}  // namespace

int updateStartupShortcut(int create) {
  WCHAR module[pathCapacity] = {};
  const DWORD moduleLength = GetModuleFileName(nullptr, module, pathCapacity);
  module[pathCapacity - 1] = 0;

  WCHAR target[pathCapacity] = {};
  int targetLength = 0;
  const bool targetFits = moduleLength > 0 && append(target, targetLength, &quote, 1) &&
                          append(target, targetLength, module, boundedLength(module, pathCapacity)) &&
                          append(target, targetLength, &quote, 1);

  WCHAR link[pathCapacity] = {};
  if (!SHGetSpecialFolderPath(nullptr, link, CSIDL_STARTUP, FALSE)) return 1;
  link[pathCapacity - 1] = 0;
  int linkLength = boundedLength(link, pathCapacity);
  if (!append(link, linkLength, shortcutFileName, boundedLength(shortcutFileName, pathCapacity))) return 1;

  if (create) {
    // A target cut short would start something else; no shortcut is better than that one.
    if (targetFits) SHCreateShortcut(link, target);
  } else {
    DeleteFile(link);
  }
  return 1;
}
