/*
 * Cuts script text into lines of at most longestScriptLine + 1 bytes. TextLines splits its whole
 * text up front; DescriptorLines gathers chunks in buffer_ through readAvailable and append, and
 * nextLine takes whole lines off its front. openLine_ links the two: above 0, a whole line is
 * waiting.
 */
#include "script/LineInput.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace platform::script {

TextLines::TextLines(std::string_view text) {
  // A break at the very end adds no empty line: "a\n" gives one line, "a\n\nb" gives three.
  while (!text.empty()) {
    const auto end = text.find('\n');
    lines_.emplace_back(text.substr(0, std::min(end, longestScriptLine + 1)));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
}

std::optional<std::string> TextLines::nextLine() {
  if (lines_.empty()) return std::nullopt;
  std::string line = std::move(lines_.front());
  lines_.pop_front();
  return counted(std::move(line));
}

DescriptorLines::DescriptorLines(int fd) : fd_(fd), terminal_(::isatty(fd) == 1) {}

void DescriptorLines::readAvailable() {
  if (eof_) return;
  pollfd p{fd_, POLLIN, 0};
  // The zero timeout makes poll return at once, so read is tried only when the descriptor reports
  // something.
  if (::poll(&p, 1, 0) <= 0) return;
  char chunk[4096];
  const ssize_t n = ::read(fd_, chunk, sizeof chunk);
  if (n > 0) {
    append(std::string_view(chunk, static_cast<std::size_t>(n)));
  } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
    eof_ = true;
  }
}

// Each byte is looked at once, however long its line.
void DescriptorLines::append(std::string_view data) {
  while (!data.empty()) {
    if (skipping_) {
      const std::size_t end = data.find('\n');
      if (end == std::string_view::npos) return;
      skipping_ = false;
      // The line break stays in data: buffer_ already holds the cut line at its limit plus one, so
      // the branch below adds nothing but the break.
      data.remove_prefix(end);
    }
    const std::size_t end = data.find('\n');
    const std::size_t text = end == std::string_view::npos ? data.size() : end;
    const std::size_t sofar = buffer_.size() - openLine_;
    if (sofar + text > longestScriptLine) {
      buffer_.append(data.substr(0, longestScriptLine + 1 - sofar));
      if (end == std::string_view::npos) {
        skipping_ = true;
        return;
      }
      buffer_.push_back('\n');
      openLine_ = buffer_.size();
      data.remove_prefix(end + 1);
      continue;
    }
    buffer_.append(data.substr(0, end == std::string_view::npos ? text : end + 1));
    if (end == std::string_view::npos) return;
    openLine_ = buffer_.size();
    data.remove_prefix(end + 1);
  }
}

void DescriptorLines::waitForLine() {
  if (::isatty(fd_)) return;
  while (!eof_ && openLine_ == 0) {
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, -1) < 0 && errno != EINTR) return;
    readAvailable();
  }
}

std::optional<std::string> DescriptorLines::nextLine() {
  if (openLine_ == 0) readAvailable();
  if (openLine_ == 0) {
    // A last line without its line break still counts.
    if (!eof_ || buffer_.empty()) return std::nullopt;
    std::string last = std::move(buffer_);
    buffer_.clear();
    return counted(std::move(last));
  }
  const auto end = buffer_.find('\n');
  std::string line = buffer_.substr(0, end);
  buffer_.erase(0, end + 1);
  // An offset into buffer_ must move back with the erased bytes: for "ab\ncd\ne" it is 6, then 3,
  // then 0.
  openLine_ -= end + 1;
  return counted(std::move(line));
}

}  // namespace platform::script
