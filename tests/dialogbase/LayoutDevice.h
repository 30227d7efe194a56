#pragma once
// A fresh device per test with a module whose dialog templates the test builds, and a
// modeless dialog made from one of them that lays itself out on WM_SIZE.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <vector>

#include "device/types.h"
#include "platform/CoreFixture.h"
#include "platform/DialogTemplate.h"
#include "platform/Model.h"
#include "platform/Resources.h"

class LayoutDevice : public coretest::CoreTest {
 protected:
  void TearDown() override;

  // Registers the module with the templates and images added so far; once per test.
  HINSTANCE module();
  // A modeless dialog from template id, or null.
  HWND createDialog(WORD id);

  platform::ControlView control(HWND dialog, int id) const;
  // The pixel rectangle of a template rectangle in dialog's own units.
  RECT pixels(HWND dialog, short x, short y, short cx, short cy) const;

  std::shared_ptr<platform::ResourceTable> resources = std::make_shared<platform::ResourceTable>();

 private:
  HINSTANCE instance_ = nullptr;
};

bool operator==(const RECT& a, const RECT& b);
void PrintTo(const RECT& r, std::ostream* out);

// A template with the font block, as the program's own templates have.
platform::DialogTemplateBuilder dialogTemplate();
