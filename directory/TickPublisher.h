#pragma once
// The tick count kept up to date by a thread of its own for the life of the object, so that a
// loop that reads it after every step pays one load instead of a clock read. It is the same
// coarse clock, read a fraction of a millisecond before at most (the clock itself moves in
// steps of milliseconds). While a test's tick source is set, that source is read every time,
// on the caller's thread, as tickCount() reads it.

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "device/types.h"
#include "directory/TickCount.h"

class TickPublisher {
 public:
  TickPublisher();
  ~TickPublisher();
  TickPublisher(const TickPublisher&) = delete;
  TickPublisher& operator=(const TickPublisher&) = delete;

  DWORD now() const { return direct_ ? tickCount() : published_.load(std::memory_order_relaxed); }
  // Whether now() reads the source itself (a test's source is set, or no thread could start).
  bool direct() const { return direct_; }

 private:
  bool direct_;
  std::atomic<DWORD> published_;
  std::mutex mutex_;
  std::condition_variable stop_;
  bool stopping_ = false;
  std::thread thread_;
};
