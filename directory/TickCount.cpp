#include "directory/TickCount.h"

#include <cstdint>
#include <ctime>
#include <utility>

namespace {

TickSource& customSource() {
  static TickSource source;
  return source;
}

// The coarse monotonic clock: millisecond ticks need no finer one, and the search reads the
// tick after every entry.
DWORD steadyTicks() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
  return static_cast<DWORD>(static_cast<std::uint64_t>(now.tv_sec) * 1000 + static_cast<std::uint64_t>(now.tv_nsec) / 1000000);
}

}  // namespace

DWORD tickCount() {
  const TickSource& source = customSource();
  return source ? source() : steadyTicks();
}

void setTickSource(TickSource source) { customSource() = std::move(source); }
