#pragma once
// The shell's own record of a window: held weakly, so that an entry whose window died (or
// whose device was booted again) is never taken for a live one.

#include <memory>

#include "core/WindowManager.h"

namespace platform::shell {

class WindowRef {
 public:
  WindowRef() = default;
  explicit WindowRef(HWND handle) : handle_(handle), window_(core::findWindow(handle)) {}

  HWND handle() const { return handle_; }
  bool alive() const {
    auto w = window_.lock();
    return w && w->handle == handle_ && !w->destroying && core::findWindow(handle_) == w;
  }

 private:
  HWND handle_ = nullptr;
  std::weak_ptr<core::Window> window_;
};

}  // namespace platform::shell
