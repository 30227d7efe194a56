#pragma once
// The wait cursor for the length of a scope, and the cursor shown before it afterwards.

#include "device/types.h"

class WaitCursor {
 public:
  WaitCursor();
  ~WaitCursor();
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;

 private:
  HCURSOR previous_;
};
