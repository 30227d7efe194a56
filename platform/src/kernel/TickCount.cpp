/*
 * Measures ticks as the steady clock's distance from a movable start point, so changes of the wall
 * clock do not disturb them and advancing just moves the start back.
 */
#include "kernel/TickCount.h"

#include <chrono>
#include <thread>

#include "device/winbase.h"

namespace platform::kernel {
namespace {

using Clock = std::chrono::steady_clock;

Clock::time_point& startedAt() {
  static Clock::time_point t = Clock::now();
  return t;
}

}  // namespace

void restartTickCount() { startedAt() = Clock::now(); }

void advanceTickCount(unsigned milliseconds) { startedAt() -= std::chrono::milliseconds(milliseconds); }

}  // namespace platform::kernel

DWORD GetTickCount() {
  const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now() - platform::kernel::startedAt());
  // Only the low 32 bits remain: after 4294967295 ms the count wraps to 0.
  return static_cast<DWORD>(static_cast<unsigned long long>(elapsed.count()) & 0xFFFFFFFFull);
}

void Sleep(DWORD milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }
