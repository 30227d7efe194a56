#pragma once
// The device's drawing objects: brushes, icons, bitmaps and device contexts, each counted
// while alive so that leaks show.

#include <optional>

#include "device/types.h"
#include "platform/Model.h"

namespace platform::core {

HICON createIcon(int width, int height);
// The one icon of a module's icon resource, made at its first load; destroying it does nothing.
HICON sharedIcon(HINSTANCE module, WORD id, int width, int height);
HBITMAP createBitmap(int width, int height);
// Where a loaded image's pixels come from: the module and the number of its resource.
struct ImageSource {
  HINSTANCE module = nullptr;
  WORD resource = 0;
  int width = 0;
  int height = 0;
};
void setImageSource(std::uintptr_t image, HINSTANCE module, WORD resource);
std::optional<ImageSource> imageSource(std::uintptr_t image);
bool isIcon(std::uintptr_t handle);
bool isBitmap(std::uintptr_t handle);
HDC createDeviceContext();
void destroyDeviceContext(HDC dc);
void countObjects(ObjectCounts& counts);
void resetGdi();

}  // namespace platform::core
