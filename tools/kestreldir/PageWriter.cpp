#include "PageWriter.h"

#include <cstdio>

#include "Output.h"

namespace {

// Pages made at most while the writing thread runs behind.
constexpr int pagesInFlight = 4;

}  // namespace

PageWriter::PageWriter(bool threaded) {
  if (threaded) thread_ = std::thread([this] { work(); });
}

PageWriter::~PageWriter() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  if (thread_.joinable()) thread_.join();
}

std::unique_ptr<SearchResults> PageWriter::take() {
  std::unique_lock lock(mutex_);
  if (free_.empty() && pages_ < pagesInFlight) {
    ++pages_;
    return std::make_unique<SearchResults>();
  }
  changed_.wait(lock, [&] { return !free_.empty(); });
  std::unique_ptr<SearchResults> page = std::move(free_.back());
  free_.pop_back();
  return page;
}

void PageWriter::give(std::unique_ptr<SearchResults> page, Format format) {
  Job job{std::move(page), std::move(format)};
  if (!thread_.joinable()) {
    writeJob(job);
    std::lock_guard lock(mutex_);
    free_.push_back(std::move(job.page));
    return;
  }
  {
    std::lock_guard lock(mutex_);
    waiting_.push_back(std::move(job));
  }
  changed_.notify_all();
}

void PageWriter::drain() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return waiting_.empty() && !writing_; });
}

void PageWriter::writeJob(Job& job) {
  writeOut(job.format(*job.page));
}

void PageWriter::work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [&] { return stopping_ || !waiting_.empty(); });
    if (waiting_.empty()) return;
    Job job = std::move(waiting_.front());
    waiting_.pop_front();
    writing_ = true;
    lock.unlock();
    writeJob(job);
    // Output goes out as it comes, unless more is waiting already.
    lock.lock();
    if (waiting_.empty()) {
      lock.unlock();
      std::fflush(stdout);
      lock.lock();
    }
    writing_ = false;
    free_.push_back(std::move(job.page));
    changed_.notify_all();
  }
}
