/*
 * Holds one image handle with its type and an ownership flag, which decides whether release
 * destroys the image or merely forgets it.
 */
#include "core/ControlImage.h"

#include <utility>

#include "device/wingdi.h"
#include "device/winuser.h"

namespace platform::core {

std::uintptr_t ControlImage::set(UINT type, std::uintptr_t handle) {
  const std::uintptr_t previous = handle_;
  handle_ = handle;
  type_ = handle ? type : 0;
  // The previous handle now belongs to the caller, so a later release must not destroy anything.
  owned_ = false;
  return previous;
}

void ControlImage::adopt(UINT type, std::uintptr_t handle) {
  release();
  handle_ = handle;
  type_ = handle ? type : 0;
  owned_ = handle != 0;
}

void ControlImage::release() {
  if (owned_ && handle_) {
    if (type_ == IMAGE_ICON) {
      DestroyIcon(reinterpret_cast<HICON>(handle_));
    } else {
      DeleteObject(reinterpret_cast<HGDIOBJ>(handle_));
    }
  }
  handle_ = 0;
  type_ = 0;
  owned_ = false;
}

}  // namespace platform::core
