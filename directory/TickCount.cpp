#include "directory/TickCount.h"

#include <cstdint>
#include <ctime>
#include <utility>

namespace {

// The search reads the tick after every entry, so the usual path is kept short: no source
// set, one read of the coarse monotonic clock (millisecond ticks need no finer one).
TickSource customSource;
bool customSet = false;

}  // namespace

DWORD tickCount() {
  if (customSet) return customSource();
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
  return static_cast<DWORD>(static_cast<std::uint64_t>(now.tv_sec) * 1000 +
                            static_cast<std::uint32_t>(now.tv_nsec) / 1000000u);
}

void setTickSource(TickSource source) {
  customSource = std::move(source);
  customSet = static_cast<bool>(customSource);
}
