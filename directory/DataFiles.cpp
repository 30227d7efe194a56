/*
 * Builds the paths of the data files by expanding small templates into fixed buffers. The pointer
 * functions share one bounded formatter and report failure as 0; the string versions copy the view
 * into a terminated buffer, call them and turn failure into an empty string.
 */
#include "directory/DataFiles.h"

#include <cstdio>

namespace {

// The 0 is literal and %d is not padded: area 3 gives A03.idx, area 12 gives A012.idx.
constexpr WCHAR indexFormat[] = u"%s\\A0%d.idx";
constexpr WCHAR recordFormat[] = u"%s\\A0%d.vns";
constexpr WCHAR privateFormat[] = u"%s\\UserData.dat";
constexpr WCHAR recordKeyFormat[] = u"%s\\recordkey";

// Expands %s (folder) and %d (number) into pathCapacity units; 0 and an empty path when the
// result would not fit with its terminator.
int formatPath(LPCWSTR format, LPCWSTR folder, INT number, WCHAR* path) {
  path[0] = 0;
  if (folder == nullptr) return 0;
  int n = 0;
  // Stops at pathCapacity - 1 units, 49, so the terminator written at the end always has room.
  auto put = [&](WCHAR c) {
    if (n >= pathCapacity - 1) return false;
    path[n++] = c;
    return true;
  };
  for (LPCWSTR f = format; *f != 0; ++f) {
    bool ok = true;
    if (f[0] == u'%' && f[1] == u's') {
      for (LPCWSTR s = folder; *s != 0 && ok; ++s) ok = put(*s);
      // Skips the letter; the loop's own step skips the percent sign.
      ++f;
    } else if (f[0] == u'%' && f[1] == u'd') {
      char digits[16];
      std::snprintf(digits, sizeof digits, "%d", static_cast<int>(number));
      for (const char* d = digits; *d != 0 && ok; ++d) ok = put(static_cast<WCHAR>(*d));
      ++f;
    } else {
      ok = put(*f);
    }
    if (!ok) {
      // Drops the part already written, so a cut path is never taken for a real one.
      path[0] = 0;
      return 0;
    }
  }
  path[n] = 0;
  return 1;
}

std::u16string asString(int ok, const WCHAR* path) { return ok ? std::u16string(path) : std::u16string(); }

// A folder from a view, bounded like every path: a longer folder cannot fit anyway.
struct FolderText {
  explicit FolderText(std::u16string_view folder) {
    // A longer folder is cut to 50 units, still one more than a path holds, so formatting fails
    // instead of naming a different folder.
    std::size_t n = folder.size() < pathCapacity ? folder.size() : pathCapacity;
    folder.copy(text, n);
    text[n] = 0;
  }
  WCHAR text[pathCapacity + 1];
};

}  // namespace

int formatIndexPath(LPCWSTR folder, INT areaCode, WCHAR* path) {
  return formatPath(indexFormat, folder, areaCode, path);
}

int formatRecordPath(LPCWSTR folder, INT areaCode, WCHAR* path) {
  return formatPath(recordFormat, folder, areaCode, path);
}

int formatPrivatePath(LPCWSTR folder, WCHAR* path) { return formatPath(privateFormat, folder, 0, path); }

int formatRecordKeyPath(LPCWSTR folder, WCHAR* path) { return formatPath(recordKeyFormat, folder, 0, path); }

std::u16string indexFilePath(std::u16string_view folder, INT areaCode) {
  WCHAR path[pathCapacity];
  // The temporary FolderText lives until the whole expression ends, so its text outlasts the
  // formatting.
  return asString(formatIndexPath(FolderText(folder).text, areaCode, path), path);
}

std::u16string recordFilePath(std::u16string_view folder, INT areaCode) {
  WCHAR path[pathCapacity];
  return asString(formatRecordPath(FolderText(folder).text, areaCode, path), path);
}

std::u16string privateFilePath(std::u16string_view folder) {
  WCHAR path[pathCapacity];
  return asString(formatPrivatePath(FolderText(folder).text, path), path);
}
