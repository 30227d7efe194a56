#include "directory/TickCount.h"

#include <chrono>
#include <utility>

namespace {

TickSource& customSource() {
  static TickSource source;
  return source;
}

DWORD steadyTicks() {
  auto now = std::chrono::steady_clock::now().time_since_epoch();
  return static_cast<DWORD>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

}  // namespace

DWORD tickCount() {
  const TickSource& source = customSource();
  return source ? source() : steadyTicks();
}

void setTickSource(TickSource source) { customSource() = std::move(source); }
