/*
 * Keeps brushes, icons, bitmaps and device contexts as records in one map keyed by an invented
 * handle number; no pixels are stored or drawn here. Creation functions pass a filled record to
 * add, and most of the Windows calls at the end turn a handle back into its record through find,
 * which also checks the kind. Stock brushes and shared icons are made on first request and their
 * handles remembered in side maps, so deleting either must leave the record in place. For the same
 * reason resetGdi clears these maps together with the objects.
 */
#include "core/Gdi.h"

#include <map>
#include <utility>

#include "device/wingdi.h"
#include "device/winuser.h"

namespace platform::core {
namespace {

enum class ObjectKind { brush, icon, bitmap, deviceContext };

struct DeviceContext {
  COLORREF textColour = RGB(0, 0, 0);
  COLORREF backgroundColour = RGB(255, 255, 255);
  int backgroundMode = OPAQUE;
};

// One record type serves every kind; the kind decides which of the other fields carry meaning.
struct Object {
  explicit Object(ObjectKind k) : kind(k) {}
  ObjectKind kind;
  bool stock = false;
  bool shared = false;  // a resource's icon: the same for every load, never destroyed
  COLORREF colour = 0;  // brushes
  int width = 0;        // icons and bitmaps
  int height = 0;
  HINSTANCE module = nullptr;  // icons and bitmaps loaded from a module
  WORD resource = 0;
  DeviceContext dc;
};

// Handle values live well above the range of resource numbers and never look like windows.
constexpr std::uintptr_t firstHandle = 0x7A000000;
// Handles run 0x7A000000, 0x7A000010, 0x7A000020 and so on. A number is not given out again before
// resetGdi, so a handle to a deleted object finds nothing instead of a newer object.
constexpr std::uintptr_t handleStep = 0x10;

struct Stock {
  int index;
  COLORREF colour;
};
constexpr Stock stockBrushes[] = {
    {WHITE_BRUSH, RGB(255, 255, 255)}, {LTGRAY_BRUSH, RGB(192, 192, 192)}, {GRAY_BRUSH, RGB(128, 128, 128)},
    {DKGRAY_BRUSH, RGB(64, 64, 64)},   {BLACK_BRUSH, RGB(0, 0, 0)},        {NULL_BRUSH, RGB(0, 0, 0)},
};

std::map<std::uintptr_t, Object> objects;
std::uintptr_t nextHandle = firstHandle;
std::map<int, std::uintptr_t> stockHandles;
std::map<std::pair<HINSTANCE, WORD>, std::uintptr_t> sharedIcons;

std::uintptr_t add(Object o) {
  const std::uintptr_t h = nextHandle;
  nextHandle += handleStep;
  objects.emplace(h, o);
  return h;
}

// Null for an unknown handle and also for a handle of another kind, so a bitmap passed as an icon
// counts as no icon. The pointer holds until that object is erased, because adding to a std::map
// does not move its entries.
Object* find(std::uintptr_t h, ObjectKind kind) {
  auto it = objects.find(h);
  return it != objects.end() && it->second.kind == kind ? &it->second : nullptr;
}

DeviceContext* context(HDC hdc) {
  Object* o = find(reinterpret_cast<std::uintptr_t>(hdc), ObjectKind::deviceContext);
  return o ? &o->dc : nullptr;
}

// Stock brushes are left out because they cannot be deleted and would look like leaks. Shared
// icons do count, once each.
int count(ObjectKind kind) {
  int n = 0;
  for (const auto& [h, o] : objects) n += (o.kind == kind && !o.stock) ? 1 : 0;
  return n;
}

}  // namespace

HICON createIcon(int width, int height) {
  Object o(ObjectKind::icon);
  o.width = width;
  o.height = height;
  return reinterpret_cast<HICON>(add(o));
}

HICON sharedIcon(HINSTANCE module, WORD id, int width, int height) {
  // A new pair gets an entry of 0, which means not made yet, and the reference lets the new handle
  // be stored in place. Later loads return that first handle, so their width and height have no
  // effect.
  std::uintptr_t& h = sharedIcons[{module, id}];
  if (!h) {
    Object o(ObjectKind::icon);
    o.shared = true;
    o.width = width;
    o.height = height;
    o.module = module;
    o.resource = id;
    h = add(o);
  }
  return reinterpret_cast<HICON>(h);
}

HBITMAP createBitmap(int width, int height) {
  Object o(ObjectKind::bitmap);
  o.width = width;
  o.height = height;
  return reinterpret_cast<HBITMAP>(add(o));
}

void setImageSource(std::uintptr_t image, HINSTANCE module, WORD resource) {
  Object* o = find(image, ObjectKind::icon);
  if (!o) o = find(image, ObjectKind::bitmap);
  if (!o) return;
  o->module = module;
  o->resource = resource;
}

std::optional<ImageSource> imageSource(std::uintptr_t image) {
  const Object* o = find(image, ObjectKind::icon);
  if (!o) o = find(image, ObjectKind::bitmap);
  // An image that never had a source set has a null module, which is how it is told from a loaded
  // one.
  if (!o || !o->module) return std::nullopt;
  return ImageSource{o->module, o->resource, o->width, o->height};
}

bool isIcon(std::uintptr_t handle) { return find(handle, ObjectKind::icon) != nullptr; }
bool isBitmap(std::uintptr_t handle) { return find(handle, ObjectKind::bitmap) != nullptr; }

HDC createDeviceContext() { return reinterpret_cast<HDC>(add(Object(ObjectKind::deviceContext))); }

void destroyDeviceContext(HDC dc) {
  if (context(dc)) objects.erase(reinterpret_cast<std::uintptr_t>(dc));
}

void countObjects(ObjectCounts& counts) {
  counts.brushes = count(ObjectKind::brush);
  counts.icons = count(ObjectKind::icon);
  counts.bitmaps = count(ObjectKind::bitmap);
  counts.deviceContexts = count(ObjectKind::deviceContext);
}

// Numbering starts over as well, so a handle kept from before the reset may name a new object
// afterwards.
void resetGdi() {
  objects.clear();
  stockHandles.clear();
  sharedIcons.clear();
  nextHandle = firstHandle;
}

}  // namespace platform::core

namespace platform::model {

std::optional<COLORREF> brushColour(HBRUSH brush) {
  using namespace platform::core;
  const Object* o = find(reinterpret_cast<std::uintptr_t>(brush), ObjectKind::brush);
  if (!o) return std::nullopt;
  return o->colour;
}

}  // namespace platform::model

using namespace platform::core;

HBRUSH CreateSolidBrush(COLORREF color) {
  Object o(ObjectKind::brush);
  // Keeps the three colour bytes and drops the top one: 0x02123456 is stored as 0x00123456.
  o.colour = color & 0x00FFFFFF;
  return reinterpret_cast<HBRUSH>(add(o));
}

BOOL DeleteObject(HGDIOBJ hObject) {
  auto it = objects.find(reinterpret_cast<std::uintptr_t>(hObject));
  if (it == objects.end()) return FALSE;
  const Object& o = it->second;
  // Icons and device contexts are refused here, as DestroyIcon and DeleteDC remove those. A stock
  // brush reports success but stays, since stockHandles goes on handing out its handle.
  if (o.kind != ObjectKind::brush && o.kind != ObjectKind::bitmap) return FALSE;
  if (!o.stock) objects.erase(it);
  return TRUE;
}

HGDIOBJ GetStockObject(int fnObject) {
  // Only the brushes listed in stockBrushes exist; any other index gives null.
  for (const Stock& s : stockBrushes) {
    if (s.index != fnObject) continue;
    auto& h = stockHandles[fnObject];
    if (!h) {
      Object o(ObjectKind::brush);
      o.stock = true;
      o.colour = s.colour;
      h = add(o);
    }
    return reinterpret_cast<HGDIOBJ>(h);
  }
  return nullptr;
}

BOOL DestroyIcon(HICON hIcon) {
  const auto h = reinterpret_cast<std::uintptr_t>(hIcon);
  const Object* icon = find(h, ObjectKind::icon);
  if (!icon) return FALSE;
  // A shared icon survives because sharedIcons would otherwise return a handle with no object
  // behind it.
  if (!icon->shared) objects.erase(h);
  return TRUE;
}

COLORREF SetTextColor(HDC hdc, COLORREF color) {
  DeviceContext* dc = context(hdc);
  if (!dc) return CLR_INVALID;
  return std::exchange(dc->textColour, color);
}

COLORREF GetTextColor(HDC hdc) {
  DeviceContext* dc = context(hdc);
  return dc ? dc->textColour : CLR_INVALID;
}

int SetBkMode(HDC hdc, int mode) {
  DeviceContext* dc = context(hdc);
  // Only the two known modes are ever stored, and 0 reports a bad mode or a bad context.
  if (!dc || (mode != TRANSPARENT && mode != OPAQUE)) return 0;
  return std::exchange(dc->backgroundMode, mode);
}

int GetBkMode(HDC hdc) {
  DeviceContext* dc = context(hdc);
  return dc ? dc->backgroundMode : 0;
}

COLORREF SetBkColor(HDC hdc, COLORREF color) {
  DeviceContext* dc = context(hdc);
  if (!dc) return CLR_INVALID;
  return std::exchange(dc->backgroundColour, color);
}

COLORREF GetBkColor(HDC hdc) {
  DeviceContext* dc = context(hdc);
  return dc ? dc->backgroundColour : CLR_INVALID;
}

// The given context is not consulted: the new one starts with black text on an opaque white
// background.
HDC CreateCompatibleDC(HDC) { return createDeviceContext(); }

BOOL DeleteDC(HDC hdc) {
  if (!context(hdc)) return FALSE;
  destroyDeviceContext(hdc);
  return TRUE;
}

// Every call makes a new context, so each needs its own ReleaseDC; one that is not released stays
// in the device context count.
HDC GetDC(HWND) { return createDeviceContext(); }

int ReleaseDC(HWND, HDC hDC) { return DeleteDC(hDC); }
