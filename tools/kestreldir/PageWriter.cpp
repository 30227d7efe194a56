#include "PageWriter.h"

#include <algorithm>
#include <cstdio>

#include "Output.h"

namespace {

constexpr std::size_t pagesPerThread = 4;

}  // namespace

PageWriter::PageWriter(int threads) : limit_(pagesPerThread * static_cast<std::size_t>(std::max(threads, 1))) {
  for (int t = 0; t < std::max(threads, 1); ++t) threads_.emplace_back([this] { work(); });
}

PageWriter::~PageWriter() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  for (std::thread& t : threads_) t.join();
}

void PageWriter::give(Text text) {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return given_ - written_ < limit_; });
  waiting_.emplace_back(given_++, std::move(text));
  changed_.notify_all();
}

void PageWriter::drain() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return written_ == given_; });
}

void PageWriter::work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [&] { return stopping_ || !waiting_.empty(); });
    if (waiting_.empty()) return;
    auto [sequence, text] = std::move(waiting_.front());
    waiting_.pop_front();
    lock.unlock();
    std::string made = text();
    lock.lock();
    made_.emplace(sequence, std::move(made));
    // Whoever made the next text in order writes it and those made after it.
    for (auto next = made_.find(written_); next != made_.end(); next = made_.find(written_)) {
      writeOut(next->second);
      made_.erase(next);
      ++written_;
    }
    // Output goes out as it comes, unless more is on its way already.
    if (written_ == given_) std::fflush(stdout);
    changed_.notify_all();
  }
}
