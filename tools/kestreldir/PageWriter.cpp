/*
 * Worker threads take text functions in order, run them unlocked and store the results by sequence
 * number. Whichever thread finds nobody writing becomes the writer and puts out results for as
 * long as the next in order is there.
 */
#include "PageWriter.h"

#include <algorithm>
#include <cstdio>

#include "Output.h"

namespace {

constexpr std::size_t textsPerThread = 4;

}  // namespace

// At least one thread runs, whatever is asked; 3 threads allow 12 texts given but not yet written.
PageWriter::PageWriter(int threads) : limit_(textsPerThread * static_cast<std::size_t>(std::max(threads, 1))) {
  for (int t = 0; t < std::max(threads, 1); ++t) threads_.emplace_back([this] { work(); });
}

PageWriter::~PageWriter() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  givenChanged_.notify_all();
  for (std::thread& t : threads_) t.join();
}

void PageWriter::give(Text text) {
  {
    std::unique_lock lock(mutex_);
    writtenChanged_.wait(lock, [&] { return given_ - written_ < limit_; });
    waiting_.emplace_back(given_++, std::move(text));
  }
  givenChanged_.notify_one();
}

void PageWriter::drain() {
  std::unique_lock lock(mutex_);
  // written_ rises before the flush, so writing_ must be false too.
  writtenChanged_.wait(lock, [&] { return written_ == given_ && !writing_; });
}

void PageWriter::work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    givenChanged_.wait(lock, [&] { return stopping_ || !waiting_.empty(); });
    // Stopping ends a thread only once nothing waits, so texts already given still go out.
    if (waiting_.empty()) return;
    auto [sequence, text] = std::move(waiting_.front());
    waiting_.pop_front();
    lock.unlock();
    std::string made = text();
    lock.lock();
    made_.emplace(sequence, std::move(made));
    // A current writer looks into made_ again before it clears writing_, so this text is not left
    // behind.
    if (!writing_) writeReady(lock);
  }
}

void PageWriter::writeReady(std::unique_lock<std::mutex>& lock) {
  writing_ = true;
  bool wrote = false;
  for (;;) {
    auto next = made_.find(written_);
    if (next != made_.end()) {
      std::string text = std::move(next->second);
      made_.erase(next);
      lock.unlock();
      writeOut(text);
      lock.lock();
      ++written_;
      wrote = true;
      writtenChanged_.notify_one();
      continue;
    }
    // Output goes out as it comes, unless more is on its way already.
    if (!wrote || written_ != given_) break;
    lock.unlock();
    std::fflush(stdout);
    lock.lock();
    wrote = false;
  }
  writing_ = false;
  writtenChanged_.notify_one();
}
