/*
 * Serves the resource functions from tables registered as modules. A module handle is a number
 * computed from the module's place in the list, and the first module registered is the main one.
 * FindResource builds a LocatedResource on first request and caches it in its module; the address
 * of that entry then serves as HRSRC and HGLOBAL for the load, lock and size calls. LoadString,
 * LoadIcon, LoadBitmap and the dialog lookups read the tables directly. Resource handles last
 * until resetModules drops the modules.
 */
#include "core/ResourceModules.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/Gdi.h"
#include "core/Window.h"
#include "device/winuser.h"

namespace platform {
namespace core {
namespace {

// A located resource: what HRSRC and HGLOBAL point at. Strings come in bundles of sixteen
// (bundle number id / 16 + 1), each string its length then its units, as on the device.
struct LocatedResource {
  std::vector<BYTE> ownBytes;  // for resources made on request (string bundles)
  // Views either ownBytes or data inside the module's table, so it must not outlive either.
  std::span<const BYTE> bytes;
};

// The shared table keeps the viewed bytes alive. Located resources are keyed by type name and
// number and held by unique_ptr, so their addresses stay the same when the modules vector grows.
struct Module {
  std::shared_ptr<const ResourceTable> table;
  std::map<std::pair<std::u16string, WORD>, std::unique_ptr<LocatedResource>> located;
};

constexpr std::uintptr_t firstModule = 0x00400000;
constexpr std::uintptr_t moduleStep = 0x00010000;

std::vector<Module> modules;

// Reverses the handle arithmetic: 0x00410000 is one step above the first module and gives index 1.
// Values below the first, between steps or past the last module give null. The pointer is good
// only until another module is registered, which can move the vector's elements.
Module* moduleOf(HINSTANCE h) {
  const auto v = reinterpret_cast<std::uintptr_t>(h);
  if (v < firstModule || (v - firstModule) % moduleStep != 0) return nullptr;
  const std::size_t index = (v - firstModule) / moduleStep;
  return index < modules.size() ? &modules[index] : nullptr;
}

std::optional<WORD> resourceNumber(LPCWSTR name) {
  if (!name) return std::nullopt;
  if (IS_INTRESOURCE(name)) return static_cast<WORD>(reinterpret_cast<std::uintptr_t>(name));
  // "#129" names a number as text.
  std::u16string_view text(name);
  if (text.size() < 2 || text[0] != u'#') return std::nullopt;
  unsigned value = 0;
  for (char16_t c : text.substr(1)) {
    if (c < u'0' || c > u'9') return std::nullopt;
    value = value * 10 + (c - u'0');
    // Tested after each digit, so a long run of digits stops before value can overflow: "#65535"
    // is accepted, "#65536" is not.
    if (value > 0xFFFF) return std::nullopt;
  }
  return static_cast<WORD>(value);
}

// Makes the text key under which a type is cached and found among the table's other types: number
// 5 becomes "#5", RT_RCDATA becomes "RCDATA", and a type given as text stays as it is.
std::u16string typeName(LPCWSTR type) {
  if (!IS_INTRESOURCE(type)) return std::u16string(type);
  const auto n = reinterpret_cast<std::uintptr_t>(type);
  if (n == reinterpret_cast<std::uintptr_t>(RT_RCDATA)) return u"RCDATA";
  std::u16string out = u"#";
  for (char c : std::to_string(n)) out.push_back(static_cast<char16_t>(c));
  return out;
}

// Low byte first: 0x1234 is stored as 0x34, 0x12.
void appendWord(std::vector<BYTE>& out, WORD w) {
  out.push_back(static_cast<BYTE>(w & 0xFF));
  out.push_back(static_cast<BYTE>(w >> 8));
}

std::vector<BYTE> stringBundle(const ResourceTable& table, WORD bundle) {
  std::vector<BYTE> out;
  bool any = false;
  for (unsigned i = 0; i < 16; ++i) {
    // Bundle 2 covers ids 16 to 31. The last full bundle is 4096, with ids 65520 to 65535.
    const unsigned id = (static_cast<unsigned>(bundle) - 1) * 16 + i;
    auto it = table.strings.find(static_cast<WORD>(id));
    // The range test is needed because the lookup cuts the id to 16 bits: 65536 would otherwise
    // find string 0. A missing string still gets a zero length, which keeps the later ones at
    // their positions.
    if (id > 0xFFFF || it == table.strings.end()) {
      appendWord(out, 0);
      continue;
    }
    any = true;
    const std::u16string& s = it->second;
    const std::size_t n = std::min<std::size_t>(s.size(), 0xFFFF);
    appendWord(out, static_cast<WORD>(n));
    for (std::size_t k = 0; k < n; ++k) appendWord(out, s[k]);
  }
  // Sixteen zero lengths would look like a resource; an empty result tells locate that the bundle
  // does not exist.
  if (!any) out.clear();
  return out;
}

// Stands for the image with just its width and height, two words or four bytes.
std::vector<BYTE> imageBytes(const ImageResource& image) {
  std::vector<BYTE> out;
  appendWord(out, static_cast<WORD>(image.width));
  appendWord(out, static_cast<WORD>(image.height));
  return out;
}

LocatedResource* locate(Module& m, LPCWSTR name, LPCWSTR type) {
  const std::optional<WORD> id = resourceNumber(name);
  if (!id || !type) return nullptr;
  const std::u16string key = typeName(type);
  // Creates an empty slot when the key is new, so each failing path below has to erase it again.
  // The reference stays valid because a map does not move its elements.
  auto& slot = m.located[{key, *id}];
  if (slot) return slot.get();
  const ResourceTable& t = *m.table;
  auto made = std::make_unique<LocatedResource>();
  const auto typeValue = reinterpret_cast<std::uintptr_t>(type);
  // Stores the bytes first and then points the span at them. Both live in the heap object that
  // made owns, so moving made into the slot later leaves the span valid. Empty bytes count as not
  // found.
  auto own = [&](std::vector<BYTE> bytes) {
    made->ownBytes = std::move(bytes);
    made->bytes = made->ownBytes;
    return !made->ownBytes.empty();
  };
  bool found = false;
  if (IS_INTRESOURCE(type) && typeValue == reinterpret_cast<std::uintptr_t>(RT_DIALOG)) {
    if (auto it = t.dialogs.find(*id); it != t.dialogs.end()) {
      made->bytes = it->second;
      found = true;
    }
  } else if (IS_INTRESOURCE(type) && typeValue == reinterpret_cast<std::uintptr_t>(RT_STRING)) {
    // Bundles are numbered from 1, so 0 is turned down before the id arithmetic.
    found = *id > 0 && own(stringBundle(t, *id));
  } else if (IS_INTRESOURCE(type) && typeValue == reinterpret_cast<std::uintptr_t>(RT_GROUP_ICON)) {
    if (auto it = t.iconGroups.find(*id); it != t.iconGroups.end()) found = own(imageBytes(it->second));
  } else if (IS_INTRESOURCE(type) && typeValue == reinterpret_cast<std::uintptr_t>(RT_BITMAP)) {
    if (auto it = t.bitmaps.find(*id); it != t.bitmaps.end()) found = own(imageBytes(it->second));
  } else if (auto ot = t.others.find(key); ot != t.others.end()) {
    if (auto it = ot->second.find(*id); it != ot->second.end()) {
      made->bytes = it->second;
      found = true;
    }
  }
  if (!found) {
    // This destroys the element slot refers to, so slot must not be used afterwards.
    m.located.erase({key, *id});
    return nullptr;
  }
  slot = std::move(made);
  return slot.get();
}

}  // namespace

std::optional<std::span<const BYTE>> dialogResource(HINSTANCE module, LPCWSTR name) {
  Module* m = moduleOf(module);
  if (!m) return std::nullopt;
  const std::optional<WORD> id = resourceNumber(name);
  if (!id) return std::nullopt;
  auto it = m->table->dialogs.find(*id);
  if (it == m->table->dialogs.end()) return std::nullopt;
  return std::span<const BYTE>(it->second);
}

std::optional<std::span<const BYTE>> knownTemplate(const void* bytes) {
  for (const Module& m : modules) {
    for (const auto& [id, data] : m.table->dialogs) {
      // Matches by start address, which recovers the size for a caller that has only a pointer.
      // Empty templates are skipped because their data pointer may be null and would match a null
      // argument.
      if (!data.empty() && data.data() == bytes) return std::span<const BYTE>(data);
    }
  }
  return std::nullopt;
}

bool mainModuleHighResolutionAware() { return !modules.empty() && modules.front().table->highResolutionAware; }

// Destroys the located resources too, so their handles become stale; the next module registered
// gets the first handle value again.
void resetModules() { modules.clear(); }

}  // namespace core

HINSTANCE registerModule(std::shared_ptr<const ResourceTable> table) {
  if (!table) return nullptr;
  core::modules.push_back({std::move(table), {}});
  // The new module is last in the list, so its index is size minus 1: the second one registered
  // gets 0x00410000.
  return reinterpret_cast<HINSTANCE>(core::firstModule + (core::modules.size() - 1) * core::moduleStep);
}

HINSTANCE mainModule() {
  return core::modules.empty() ? nullptr : reinterpret_cast<HINSTANCE>(core::firstModule);
}

const ResourceTable* moduleResources(HINSTANCE module) {
  core::Module* m = core::moduleOf(module);
  return m ? m->table.get() : nullptr;
}

// Uses the same address match as knownTemplate but returns the dialog's number, or -1 when no
// module owns the bytes.
int dialogTemplateId(const void* bytes) {
  for (const core::Module& m : core::modules) {
    for (const auto& [id, data] : m.table->dialogs) {
      if (!data.empty() && data.data() == bytes) return id;
    }
  }
  return -1;
}

}  // namespace platform

using platform::core::moduleOf;

HRSRC FindResource(HMODULE hModule, LPCWSTR lpName, LPCWSTR lpType) {
  platform::core::Module* m = moduleOf(hModule);
  if (!m) return nullptr;
  return reinterpret_cast<HRSRC>(platform::core::locate(*m, lpName, lpType));
}

// A located resource stays where it is while its module lives, so the handles are stable.
static platform::core::LocatedResource* located(HMODULE hModule, const void* handle) {
  platform::core::Module* m = moduleOf(hModule);
  if (!m || !handle) return nullptr;
  // The handle is compared with this module's entries and not dereferenced, so a stale one or one
  // from another module gives null.
  for (auto& [key, r] : m->located) {
    if (r.get() == handle) return r.get();
  }
  return nullptr;
}

// Returns the same address as the HRSRC once it is known to belong to the module; nothing is
// copied.
HGLOBAL LoadResource(HMODULE hModule, HRSRC hResInfo) {
  return reinterpret_cast<HGLOBAL>(located(hModule, hResInfo));
}

LPVOID LockResource(HGLOBAL hResData) {
  if (!hResData) return nullptr;
  // There is no module here to check the handle against, so it must come from LoadResource and its
  // module must still be registered.
  auto* r = reinterpret_cast<platform::core::LocatedResource*>(hResData);
  return const_cast<BYTE*>(r->bytes.data());
}

DWORD SizeofResource(HMODULE hModule, HRSRC hResInfo) {
  platform::core::LocatedResource* r = located(hModule, hResInfo);
  return r ? static_cast<DWORD>(r->bytes.size()) : 0;
}

int LoadString(HINSTANCE hInstance, UINT uID, LPWSTR lpBuffer, int cchBufferMax) {
  const platform::ResourceTable* t = platform::moduleResources(hInstance);
  // Done before the lookups, so that a failed call leaves an empty string in the buffer.
  if (lpBuffer && cchBufferMax > 0) lpBuffer[0] = 0;
  // Ids above 0xFFFF are refused before the cast, which would turn 65537 into 1.
  if (!t || uID > 0xFFFF) return 0;
  auto it = t->strings.find(static_cast<WORD>(uID));
  if (it == t->strings.end()) return 0;
  return platform::core::copyBounded(it->second, lpBuffer, cchBufferMax);
}

HICON LoadIcon(HINSTANCE hInstance, LPCWSTR lpIconName) {
  const platform::ResourceTable* t = platform::moduleResources(hInstance);
  const auto id = platform::core::resourceNumber(lpIconName);
  if (!t || !id) return nullptr;
  auto it = t->iconGroups.find(*id);
  if (it == t->iconGroups.end()) return nullptr;
  // The table supplies only the size; module and number go along to identify the icon.
  return platform::core::sharedIcon(hInstance, *id, it->second.width, it->second.height);
}

HBITMAP LoadBitmap(HINSTANCE hInstance, LPCWSTR lpBitmapName) {
  const platform::ResourceTable* t = platform::moduleResources(hInstance);
  const auto id = platform::core::resourceNumber(lpBitmapName);
  if (!t || !id) return nullptr;
  auto it = t->bitmaps.find(*id);
  if (it == t->bitmaps.end()) return nullptr;
  HBITMAP bitmap = platform::core::createBitmap(it->second.width, it->second.height);
  // Ties the new handle to its module and number, since the bitmap itself is created from width
  // and height alone.
  platform::core::setImageSource(reinterpret_cast<std::uintptr_t>(bitmap), hInstance, *id);
  return bitmap;
}
