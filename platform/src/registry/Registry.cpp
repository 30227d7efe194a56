/*
 * Implements the device's registry functions on top of a hive. A call turns its handle into a
 * stored key path, finds the stored spelling of the names it was given without regard to case, and
 * then reads or changes the hive under exactly that spelling. The hive, the open handles and the
 * handle counter are one shared state behind one mutex; the entry points take it, and the helpers
 * that are passed the state expect it to be held. A hive must be attached before keys can be
 * opened, and attaching or detaching one makes all earlier handles invalid.
 */
#include "registry/Registry.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "device/winreg.h"
#include "files/NameFolding.h"
#include "platform/DeviceObjects.h"
#include "platform/FileFaults.h"
#include "platform/Json.h"
#include "platform/Utf.h"
#include "registry/Hive.h"

namespace platform::registry {
namespace {

constexpr std::u16string_view rootKeyName = u"HKEY_LOCAL_MACHINE";
constexpr char16_t keySeparator = u'\\';
constexpr std::size_t longestKeyName = 255;
constexpr std::size_t longestValueName = 16383;
// 1048576 bytes; a value of exactly this size is still accepted.
constexpr DWORD largestValue = 1u << 20;

struct Registry {
  std::mutex lock;
  std::unique_ptr<Hive> hive;
  std::map<std::uintptr_t, std::u16string> openKeys;  // handle -> key path as spelled in the hive
  std::uintptr_t nextHandle = 0x10000000u;
};

Registry& state() {
  static Registry r;
  return r;
}


// A key path resolved against the keys the hive has: the spelling of the existing part as
// stored (key names compare without regard to case), the rest as the caller wrote it.
struct KeyPath {
  std::u16string path;
  std::vector<std::u16string> newKeys;  // the missing keys, outermost first
};

// The root key is a fixed handle with no entry in the map. Any other handle must have been given
// out by addHandle and not been closed since.
LONG basePath(Registry& r, HKEY key, std::u16string& out) {
  if (key == HKEY_LOCAL_MACHINE) {
    out = rootKeyName;
    return ERROR_SUCCESS;
  }
  auto it = r.openKeys.find(reinterpret_cast<std::uintptr_t>(key));
  if (it == r.openKeys.end()) return ERROR_INVALID_HANDLE;
  out = it->second;
  return ERROR_SUCCESS;
}

// Walks the sub key one name at a time from the open key. With HKEY_LOCAL_MACHINE\Software\Maker
// stored, SOFTWARE\maker\New\Sub under the root resolves to
// HKEY_LOCAL_MACHINE\Software\Maker\New\Sub, and newKeys holds the paths ending in New and in Sub.
// Nothing is written here; the caller decides what missing keys mean.
LONG resolveKey(Registry& r, HKEY key, LPCWSTR subKey, KeyPath& out) {
  if (!r.hive) return ERROR_INVALID_HANDLE;
  if (LONG error = basePath(r, key, out.path); error != ERROR_SUCCESS) return error;
  std::optional<std::vector<std::string>> stored = r.hive->keys();
  if (!stored) return ERROR_READ_FAULT;
  std::map<std::u16string, std::u16string> spelling;  // folded path -> stored path, with every parent
  for (const std::string& utf8 : *stored) {
    const std::u16string path = toUtf16(utf8);
    // Adds each parent of the path: for A\B\C these are A and A\B, and the whole path follows
    // after the loop. A parent thus exists even when only a deeper key is stored. If spellings
    // differ only in case, the first one stays.
    for (std::size_t cut = path.find(keySeparator); cut != std::u16string::npos; cut = path.find(keySeparator, cut + 1))
      spelling.emplace(files::foldName(path.substr(0, cut)), path.substr(0, cut));
    spelling.emplace(files::foldName(path), path);
  }

  std::u16string_view rest = files::wideView(subKey);
  bool missing = false;
  while (!rest.empty()) {
    std::size_t cut = rest.find(keySeparator);
    std::u16string_view name = rest.substr(0, cut);
    rest = cut == std::u16string_view::npos ? std::u16string_view() : rest.substr(cut + 1);
    // Leading, trailing and doubled separators give empty names, which are skipped. A sub key with
    // no names at all resolves to the open key itself.
    if (name.empty()) continue;
    if (name.size() > longestKeyName || !files::wellFormed(name)) return ERROR_INVALID_PARAMETER;
    std::u16string candidate = out.path + keySeparator + std::u16string(name);
    // Below a missing key nothing can exist, because the map holds every parent of a stored key,
    // so the lookups stop at the first miss.
    if (!missing) {
      auto known = spelling.find(files::foldName(candidate));
      if (known != spelling.end()) {
        // The stored spelling replaces the caller's, and the next name is appended to it.
        out.path = known->second;
        continue;
      }
      missing = true;
    }
    out.path = std::move(candidate);
    out.newKeys.push_back(out.path);
  }
  return ERROR_SUCCESS;
}

// The stored path of an open key, for the value functions.
LONG keyText(Registry& r, HKEY key, std::string& out) {
  if (!r.hive) return ERROR_INVALID_HANDLE;
  std::u16string path;
  if (LONG error = basePath(r, key, path); error != ERROR_SUCCESS) return error;
  out = toUtf8(path);
  return ERROR_SUCCESS;
}

// Opening one key twice gives two handles, each to be closed on its own. Numbers are not reused
// after a close.
HKEY addHandle(Registry& r, std::u16string path) {
  const std::uintptr_t handle = r.nextHandle;
  r.nextHandle += 4;
  r.openKeys.emplace(handle, std::move(path));
  return reinterpret_cast<HKEY>(handle);
}

// The stored spelling of a value name: the exact name when it is there, else one that differs
// only in case, else the name as given.
LONG resolveValueName(Registry& r, const std::string& key, LPCWSTR valueName, std::string& out, Hive::Value* value) {
  std::u16string_view name = files::wideView(valueName);
  if (name.size() > longestValueName || !files::wellFormed(name)) return ERROR_INVALID_PARAMETER;
  // Set before the lookup and left so when nothing matches: RegSetValueEx creates a new value
  // under this spelling.
  out = toUtf8(name);
  Hive::Value ignored;
  // A caller that needs only the name passes null, and the bytes read go into a throwaway.
  Hive::Result exact = r.hive->value(key, out, value ? *value : ignored);
  if (exact == Hive::Result::failed) return ERROR_READ_FAULT;
  if (exact == Hive::Result::done) return ERROR_SUCCESS;
  std::optional<std::vector<std::string>> names = r.hive->valueNames(key);
  if (!names) return ERROR_READ_FAULT;
  // The slower pass over all names of the key runs only when the exact spelling is absent. The
  // first name that matches without regard to case is taken.
  for (const std::string& stored : *names) {
    if (!files::sameNameNoCase(toUtf16(stored), name)) continue;
    out = stored;
    Hive::Result found = r.hive->value(key, out, value ? *value : ignored);
    if (found == Hive::Result::failed) return ERROR_READ_FAULT;
    return found == Hive::Result::done ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
  }
  return ERROR_FILE_NOT_FOUND;
}

}  // namespace

void attachHive(std::unique_ptr<Hive> hive) {
  std::lock_guard guard(state().lock);
  // Handles stand for paths in the hive being replaced, so they go with it. The handle counter
  // runs on, so an old handle does not come to mean a key of the new hive.
  state().openKeys.clear();
  state().hive = std::move(hive);
}

// Gives one JSON object per key that has values; keys without any do not appear. The result is
// null when no hive is attached or it cannot be read.
std::string dumpRegistry() {
  std::lock_guard guard(state().lock);
  if (!state().hive) return "null";
  std::optional<std::vector<Hive::Row>> rows = state().hive->rows();
  if (!rows) return "null";
  std::string out = "{";
  const std::string* openKey = nullptr;
  for (const Hive::Row& row : *rows) {
    // Rows come ordered by key, so a key that differs from the last one closes the object before
    // it and opens the next. The pointer refers into rows, which must not change during the loop.
    if (openKey == nullptr || *openKey != row.key) {
      if (openKey != nullptr) out += "},";
      appendJsonString(out, row.key);
      out += ":{";
      openKey = &row.key;
    } else {
      out += ',';
    }
    appendJsonString(out, row.name);
    out += ":{\"type\":" + std::to_string(row.value.type) + ",\"data\":\"";
    static constexpr char hex[] = "0123456789abcdef";
    for (std::uint8_t b : row.value.data) {
      out += hex[b >> 4];
      out += hex[b & 0xF];
    }
    out += '"';
    const std::vector<std::uint8_t>& data = row.value.data;
    if (row.value.type == REG_SZ) {
      std::u16string text;
      // Joins the bytes in pairs, low byte first, up to the first zero unit: 41 00 42 00 00 00
      // reads as AB. An odd byte at the end is left out.
      for (std::size_t i = 0; i + 1 < data.size(); i += 2) {
        const char16_t unit = static_cast<char16_t>(data[i] | (data[i + 1] << 8));
        if (unit == 0) break;
        text.push_back(unit);
      }
      out += ",\"text\":";
      appendJsonString(out, text);
    } else if (row.value.type == REG_DWORD && data.size() == 4) {
      // The low byte comes first: 01 02 00 00 gives 1 + 2 * 256 = 513.
      const DWORD number = static_cast<DWORD>(data[0]) | (static_cast<DWORD>(data[1]) << 8) |
                           (static_cast<DWORD>(data[2]) << 16) | (static_cast<DWORD>(data[3]) << 24);
      out += ",\"number\":" + std::to_string(number);
    }
    out += '}';
  }
  if (openKey != nullptr) out += '}';
  out += '}';
  return out;
}

void detachHive() {
  std::lock_guard guard(state().lock);
  state().openKeys.clear();
  state().hive.reset();
}

}  // namespace platform::registry

namespace platform {

// Counts handles, not distinct keys; the root key needs no handle and is not counted.
int openRegistryKeys() {
  std::lock_guard guard(registry::state().lock);
  return static_cast<int>(registry::state().openKeys.size());
}

}  // namespace platform

using platform::registry::Hive;
using platform::registry::Registry;

LONG RegOpenKeyEx(HKEY key, LPCWSTR subKey, DWORD, REGSAM, PHKEY result) {
  if (result == nullptr) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  Registry& r = platform::registry::state();
  std::lock_guard guard(r.lock);
  platform::registry::KeyPath path;
  if (LONG error = resolveKey(r, key, subKey, path); error != ERROR_SUCCESS) return error;
  // Opening creates nothing, so one missing name anywhere in the path is enough to fail.
  if (!path.newKeys.empty()) return ERROR_FILE_NOT_FOUND;
  *result = addHandle(r, std::move(path.path));
  return ERROR_SUCCESS;
}

LONG RegCreateKeyEx(HKEY key, LPCWSTR subKey, DWORD, LPWSTR, DWORD, REGSAM, LPSECURITY_ATTRIBUTES, PHKEY result,
                    LPDWORD disposition) {
  if (result == nullptr) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  Registry& r = platform::registry::state();
  std::lock_guard guard(r.lock);
  platform::registry::KeyPath path;
  if (LONG error = resolveKey(r, key, subKey, path); error != ERROR_SUCCESS) return error;
  // Only a create that has something to write can meet a write fault; for a key that exists this
  // works as an open.
  if (!path.newKeys.empty()) {
    if (platform::FileFaults::shouldFail(platform::FileOperation::write)) return ERROR_WRITE_FAULT;
    std::vector<std::string> keys;
    for (const std::u16string& k : path.newKeys) keys.push_back(platform::toUtf8(k));
    // The missing parents are added along with the key itself, and no handle is given out unless
    // all were stored.
    if (!r.hive->addKeys(keys)) return ERROR_WRITE_FAULT;
  }
  if (disposition != nullptr) *disposition = path.newKeys.empty() ? REG_OPENED_EXISTING_KEY : REG_CREATED_NEW_KEY;
  *result = addHandle(r, std::move(path.path));
  return ERROR_SUCCESS;
}

LONG RegCloseKey(HKEY key) {
  // The root key is not in the map, so without this test closing it would be an invalid handle.
  if (key == HKEY_LOCAL_MACHINE) return ERROR_SUCCESS;
  Registry& r = platform::registry::state();
  std::lock_guard guard(r.lock);
  return r.openKeys.erase(reinterpret_cast<std::uintptr_t>(key)) == 1 ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

LONG RegQueryValueEx(HKEY key, LPCWSTR valueName, LPDWORD reserved, LPDWORD type, LPBYTE data, LPDWORD dataSize) {
  if (reserved != nullptr || (data != nullptr && dataSize == nullptr)) return ERROR_INVALID_PARAMETER;
  Registry& r = platform::registry::state();
  std::lock_guard guard(r.lock);
  std::string path;
  if (LONG error = keyText(r, key, path); error != ERROR_SUCCESS) return error;
  std::string name;
  Hive::Value value;
  if (LONG error = resolveValueName(r, path, valueName, name, &value); error != ERROR_SUCCESS) return error;

  const auto size = static_cast<DWORD>(value.data.size());
  if (type != nullptr) *type = value.type;
  // Without a buffer the call only reports the size, which lets the caller allocate and ask again.
  if (data == nullptr) {
    if (dataSize != nullptr) *dataSize = size;
    return ERROR_SUCCESS;
  }
  // The buffer is left untouched when it is too small; the caller gets the size it needs, and the
  // type has been set already.
  if (*dataSize < size) {
    *dataSize = size;
    return ERROR_MORE_DATA;
  }
  std::copy(value.data.begin(), value.data.end(), data);
  *dataSize = size;
  return ERROR_SUCCESS;
}

LONG RegSetValueEx(HKEY key, LPCWSTR valueName, DWORD, DWORD type, const BYTE* data, DWORD dataSize) {
  // Null data is accepted with a size of zero, which stores an empty value.
  if ((data == nullptr && dataSize > 0) || dataSize > platform::registry::largestValue) return ERROR_INVALID_PARAMETER;
  Registry& r = platform::registry::state();
  std::lock_guard guard(r.lock);
  std::string path;
  if (LONG error = keyText(r, key, path); error != ERROR_SUCCESS) return error;
  std::string name;
  // A value not found is no error here, as it is about to be created. When one differs only in
  // case, its stored spelling is used, so setting NAME over Name changes that value instead of
  // adding a second.
  LONG error = resolveValueName(r, path, valueName, name, nullptr);
  if (error != ERROR_SUCCESS && error != ERROR_FILE_NOT_FOUND) return error;
  // Asked last, so that a bad handle or name gives its own error even while write faults are being
  // simulated.
  if (platform::FileFaults::shouldFail(platform::FileOperation::write)) return ERROR_WRITE_FAULT;
  return r.hive->setValue(path, name, type, data, dataSize) ? ERROR_SUCCESS : ERROR_WRITE_FAULT;
}

LONG RegDeleteValue(HKEY key, LPCWSTR valueName) {
  Registry& r = platform::registry::state();
  std::lock_guard guard(r.lock);
  std::string path;
  if (LONG error = keyText(r, key, path); error != ERROR_SUCCESS) return error;
  std::string name;
  if (LONG error = resolveValueName(r, path, valueName, name, nullptr); error != ERROR_SUCCESS) return error;
  if (platform::FileFaults::shouldFail(platform::FileOperation::write)) return ERROR_WRITE_FAULT;
  switch (r.hive->deleteValue(path, name)) {
    case Hive::Result::done: return ERROR_SUCCESS;
    // The name was found just before under the same lock, so this takes a change from outside,
    // such as another process deleting the row in between.
    case Hive::Result::absent: return ERROR_FILE_NOT_FOUND;
    case Hive::Result::failed: break;
  }
  return ERROR_WRITE_FAULT;
}
