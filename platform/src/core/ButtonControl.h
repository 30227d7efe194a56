#pragma once
// Push buttons, default push buttons, check boxes, radio buttons and group boxes.

#include <string>

#include "core/ControlImage.h"
#include "core/Window.h"

namespace platform::core {

class ButtonControl : public Window {
 public:
  ButtonControl() : Window(WindowKind::button) {}

  LRESULT handleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
  void describe(ControlView& view) const override;
  void release() override { image.release(); }

  DWORD buttonType() const;
  bool isDefaultPush() const;
  bool isGroupBox() const;
  // A person's press and release; an error text when a tap does nothing here.
  std::string click();

  UINT check = 0;
  ControlImage image;

 private:
  void setCheck(UINT value);
  void uncheckGroupRadios();
};

}  // namespace platform::core
