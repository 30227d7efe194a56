/*
 * Searches a folder by pattern through the device's find calls. FindFirstFile resolves the folder,
 * collects the matching entries in one go, sorts them and stores the list under a new handle.
 * FindNextFile then hands out one stored entry per call until FindClose drops the list. Since the
 * list is taken at the start, later changes in the folder do not show in a running search. The
 * open searches share one table, and its mutex is held around each access to them.
 */
#include "files/FindTable.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "device/winbase.h"
#include "files/DevicePath.h"
#include "files/NameFolding.h"
#include "platform/DeviceObjects.h"
#include "platform/FileSystem.h"

namespace platform::files {
namespace {

// One search: the matching entries, taken when it starts, and the next one to hand out.
struct Search {
  std::vector<WIN32_FIND_DATA> entries;
  std::size_t next = 0;
};

struct SearchTable {
  std::mutex lock;
  std::map<std::uintptr_t, std::unique_ptr<Search>> open;
  // Handle values are never reused, so a closed search's handle stays invalid.
  std::uintptr_t nextHandle = 0x20000000u;
};

SearchTable& table() {
  static SearchTable t;
  return t;
}

struct DirCloser {
  void operator()(DIR* d) const noexcept { closedir(d); }
};

constexpr std::uint64_t filetimeEpochOffset = 11644473600ull;  // seconds from 1601 to 1970

// A FILETIME counts steps of 100 ns from 1601, so second 0 of 1970 becomes 116444736000000000. A
// time shortly before 1970 also works, because the unsigned addition wraps back: -1 gives
// 11644473599 seconds.
FILETIME toFiletime(const timespec& t) {
  const std::uint64_t ticks =
      (static_cast<std::uint64_t>(t.tv_sec) + filetimeEpochOffset) * 10000000ull + static_cast<std::uint64_t>(t.tv_nsec) / 100;
  return {static_cast<DWORD>(ticks & 0xFFFFFFFFu), static_cast<DWORD>(ticks >> 32)};
}

// False means that the entry is left out of the results, which also covers a file deleted between
// readdir and lstat. The name must not be empty, as its first character is read.
bool describe(const std::filesystem::path& host, std::u16string_view name, WIN32_FIND_DATA& out) {
  struct stat st {};
  if (lstat(host.c_str(), &st) != 0) return false;
  if (!S_ISDIR(st.st_mode) && !S_ISREG(st.st_mode)) return false;  // links and devices are no device files
  // cFileName holds MAX_PATH units, and one of them is needed for the terminator.
  if (name.size() >= MAX_PATH) return false;
  std::memset(&out, 0, sizeof out);
  DWORD attributes = S_ISDIR(st.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_ARCHIVE;
  if (name.front() == u'.') attributes |= FILE_ATTRIBUTE_HIDDEN;
  if ((st.st_mode & S_IWUSR) == 0) attributes |= FILE_ATTRIBUTE_READONLY;
  out.dwFileAttributes = attributes;
  out.ftCreationTime = toFiletime(st.st_ctim);
  out.ftLastAccessTime = toFiletime(st.st_atim);
  out.ftLastWriteTime = toFiletime(st.st_mtim);
  if (S_ISREG(st.st_mode)) {
    const auto size = static_cast<std::uint64_t>(st.st_size);
    // A file of 5 GiB (0x140000000 bytes) gives high 1 and low 0x40000000.
    out.nFileSizeHigh = static_cast<DWORD>(size >> 32);
    out.nFileSizeLow = static_cast<DWORD>(size & 0xFFFFFFFFu);
  }
  std::copy(name.begin(), name.end(), out.cFileName);
  out.cFileName[name.size()] = 0;
  return true;
}

std::vector<WIN32_FIND_DATA> collect(const std::filesystem::path& folder, std::u16string_view pattern) {
  std::vector<WIN32_FIND_DATA> found;
  std::unique_ptr<DIR, DirCloser> dir(opendir(folder.c_str()));
  if (!dir) return found;
  while (dirent* entry = readdir(dir.get())) {
    std::string_view host = entry->d_name;
    if (host == "." || host == "..") continue;
    std::u16string name;
    // A backslash is legal in a host name, but a device path holding it would be split there and
    // never reach the file.
    if (!deviceNameOf(host, name) || name.find(u'\\') != std::u16string::npos) continue;
    if (!matchesPattern(pattern, name)) continue;
    WIN32_FIND_DATA data;
    if (describe(folder / std::string(host), name, data)) found.push_back(data);
  }
  // The host's folder order is arbitrary; name order makes every run see the same order.
  std::sort(found.begin(), found.end(), [](const WIN32_FIND_DATA& a, const WIN32_FIND_DATA& b) {
    return std::u16string_view(a.cFileName) < std::u16string_view(b.cFileName);
  });
  return found;
}


}  // namespace

// Handles from before this call fail with ERROR_INVALID_HANDLE afterwards. nextHandle is not
// reset, since old handles could otherwise name new searches.
void closeAllSearches() {
  std::lock_guard guard(table().lock);
  table().open.clear();
}

}  // namespace platform::files

namespace platform {

int openFindHandles() {
  std::lock_guard guard(files::table().lock);
  return static_cast<int>(files::table().open.size());
}

}  // namespace platform

HANDLE FindFirstFile(LPCWSTR pattern, LPWIN32_FIND_DATA data) {
  using namespace platform::files;
  if (pattern == nullptr || data == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  SplitPath split = splitLastName(platform::files::wideView(pattern));
  std::u16string_view folder = split.folder;
  // Without a device root a bare pattern such as "*.txt" searches the current folder. With one,
  // the empty folder already stands for the root.
  if (folder.empty() && platform::deviceRoot() == nullptr) folder = u".";
  ResolvedPath resolved = resolveDevicePath(folder);
  struct stat st {};
  if (resolved.state != PathState::found || stat(resolved.host.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  auto search = std::make_unique<Search>();
  // A pattern ending in a separator has no last name; it collects nothing and ends as
  // ERROR_FILE_NOT_FOUND.
  if (!split.name.empty()) search->entries = collect(resolved.host, split.name);
  if (search->entries.empty()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  *data = search->entries.front();
  // Entry 0 has just been handed out, so FindNextFile goes on with entry 1.
  search->next = 1;
  SearchTable& t = table();
  // The lock is taken only now, so that reading a slow folder does not hold up other searches.
  std::lock_guard guard(t.lock);
  const std::uintptr_t handle = t.nextHandle;
  t.nextHandle += 4;
  t.open.emplace(handle, std::move(search));
  SetLastError(ERROR_SUCCESS);
  return reinterpret_cast<HANDLE>(handle);
}

BOOL FindNextFile(HANDLE search, LPWIN32_FIND_DATA data) {
  using namespace platform::files;
  SearchTable& t = table();
  // The lock is held until the entry is copied; otherwise a FindClose on another thread could
  // destroy the search in between.
  std::lock_guard guard(t.lock);
  auto it = t.open.find(reinterpret_cast<std::uintptr_t>(search));
  if (it == t.open.end() || data == nullptr) {
    SetLastError(it == t.open.end() ? ERROR_INVALID_HANDLE : ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  Search& s = *it->second;
  // A finished search stays open and gives the same answer on each further call, until FindClose
  // removes it.
  if (s.next >= s.entries.size()) {
    SetLastError(ERROR_NO_MORE_FILES);
    return FALSE;
  }
  *data = s.entries[s.next++];
  return TRUE;
}

BOOL FindClose(HANDLE search) {
  using namespace platform::files;
  SearchTable& t = table();
  std::lock_guard guard(t.lock);
  if (t.open.erase(reinterpret_cast<std::uintptr_t>(search)) == 0) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
}
