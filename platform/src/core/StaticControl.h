/*
 * Declares the static control, a window that holds an image, is given it by message and lets go of
 * it when destroyed.
 */
#pragma once
// Text, icon and bitmap statics.

#include <string>

#include "core/ControlImage.h"
#include "core/Window.h"

namespace platform::core {

class StaticControl : public Window {
 public:
  StaticControl() : Window(WindowKind::staticText) {}

  LRESULT handleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
  void describe(ControlView& view) const override;
  void release() override { image.release(); }
  std::string click();

  ControlImage image;
};

}  // namespace platform::core
