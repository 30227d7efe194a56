/*
 * Starts a thread that refreshes published_ about every 100 microseconds until the destructor
 * stops it; a test's source or a failed thread start makes now() read directly instead.
 */
#include "directory/TickPublisher.h"

#include <chrono>
#include <system_error>

namespace {

constexpr auto interval = std::chrono::microseconds(100);

}  // namespace

TickPublisher::TickPublisher() : direct_(tick::sourceSet), published_(direct_ ? 0 : tickCount()) {
  if (direct_) return;
  try {
    thread_ = std::thread([this] {
      std::unique_lock lock(mutex_);
      while (!stop_.wait_for(lock, interval, [this] { return stopping_; })) {
        published_.store(tickCount(), std::memory_order_relaxed);
      }
    });
  } catch (const std::system_error&) {
    // Without a thread of its own, the clock is read every time.
    direct_ = true;
  }
}

TickPublisher::~TickPublisher() {
  if (!thread_.joinable()) return;
  {
    // stopping_ is a plain bool that the thread reads under this mutex.
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  stop_.notify_one();
  thread_.join();
}
