#pragma once
// The icon or bitmap a static or a button shows. An image the control loaded itself from its
// template is the control's, released with it; one set by STM_SETIMAGE stays the caller's.

#include <cstdint>

#include "device/types.h"

namespace platform::core {

class ControlImage {
 public:
  // Shows an image the caller keeps; returns the image shown before (handed to the caller
  // even when the control had loaded it).
  std::uintptr_t set(UINT type, std::uintptr_t handle);
  void adopt(UINT type, std::uintptr_t handle);
  std::uintptr_t get(UINT type) const { return type == type_ ? handle_ : 0; }
  std::uintptr_t handle() const { return handle_; }
  UINT type() const { return type_; }
  void release();

 private:
  std::uintptr_t handle_ = 0;
  UINT type_ = 0;
  bool owned_ = false;
};

}  // namespace platform::core
