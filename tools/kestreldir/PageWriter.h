#pragma once
// Writes the pages of a long listing to standard output in the order they are given, their
// texts made by a few threads at once, so that the next pages are searched meanwhile. A few
// texts per thread wait at most; giving more waits for them.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class PageWriter {
 public:
  using Text = std::function<std::string()>;

  explicit PageWriter(int threads);
  // Writes the pages still waiting.
  ~PageWriter();
  PageWriter(const PageWriter&) = delete;
  PageWriter& operator=(const PageWriter&) = delete;

  // text() goes out after the texts of the pages given before.
  void give(Text text);
  // Returns once every page given is out (and standard output flushed).
  void drain();

 private:
  void work();
  // Writes the texts made that are next in order, the lock released meanwhile.
  void writeReady(std::unique_lock<std::mutex>& lock);

  std::mutex mutex_;
  // Each waits on its own: a text given wakes one thread, a text written the giver alone.
  std::condition_variable givenChanged_;
  std::condition_variable writtenChanged_;
  std::deque<std::pair<std::uint64_t, Text>> waiting_;
  std::map<std::uint64_t, std::string> made_;  // texts made before those ahead of them
  std::uint64_t given_ = 0;
  std::uint64_t written_ = 0;
  std::size_t limit_;
  bool writing_ = false;  // a thread is writing; it takes whatever comes next in order too
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};
