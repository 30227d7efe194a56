#pragma once
// Writes the pages of a search to standard output in the order they are given. For a long
// listing it formats and writes them on a thread of its own, so that the next pages are
// searched meanwhile; a few pages are in flight at most.

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "directory/SearchResults.h"

class PageWriter {
 public:
  using Format = std::function<std::string(const SearchResults&)>;

  // threaded: write on a thread of its own; else every page is written when given.
  explicit PageWriter(bool threaded);
  // Writes the pages still waiting.
  ~PageWriter();
  PageWriter(const PageWriter&) = delete;
  PageWriter& operator=(const PageWriter&) = delete;

  // A page to fill: a new one, or one whose text went out.
  std::unique_ptr<SearchResults> take();
  // format(*page) goes out after the text of the pages given before.
  void give(std::unique_ptr<SearchResults> page, Format format);
  // Returns once every page given is out (and standard output flushed).
  void drain();

 private:
  struct Job {
    std::unique_ptr<SearchResults> page;
    Format format;
  };
  void work();
  static void writeJob(Job& job);

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Job> waiting_;
  std::vector<std::unique_ptr<SearchResults>> free_;
  int pages_ = 0;  // pages made so far
  bool writing_ = false;
  bool stopping_ = false;
  std::thread thread_;
};
