/*
 * Holds a replaceable tick source and the flag that tells tickCount() whether to call it.
 */
#include "directory/TickCount.h"

#include <utility>

namespace {

TickSource customSource;

}  // namespace

namespace tick {

bool sourceSet = false;

DWORD fromSource() { return customSource(); }

}  // namespace tick

void setTickSource(TickSource source) {
  customSource = std::move(source);
  tick::sourceSet = static_cast<bool>(customSource);
}
