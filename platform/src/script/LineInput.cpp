#include "script/LineInput.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace platform::script {

TextLines::TextLines(std::string_view text) {
  while (!text.empty()) {
    const auto end = text.find('\n');
    lines_.emplace_back(text.substr(0, end));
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
  if (::poll(&p, 1, 0) <= 0) return;
  char chunk[4096];
  const ssize_t n = ::read(fd_, chunk, sizeof chunk);
  if (n > 0) {
    buffer_.append(chunk, static_cast<std::size_t>(n));
  } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
    eof_ = true;
  }
}

void DescriptorLines::waitForLine() {
  if (::isatty(fd_)) return;
  while (!eof_ && buffer_.find('\n') == std::string::npos) {
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, -1) < 0 && errno != EINTR) return;
    readAvailable();
  }
}

std::optional<std::string> DescriptorLines::nextLine() {
  if (buffer_.find('\n') == std::string::npos) readAvailable();
  const auto end = buffer_.find('\n');
  if (end == std::string::npos) {
    // A last line without its line break still counts.
    if (!eof_ || buffer_.empty()) return std::nullopt;
    std::string last = std::move(buffer_);
    buffer_.clear();
    return counted(std::move(last));
  }
  std::string line = buffer_.substr(0, end);
  buffer_.erase(0, end + 1);
  return counted(std::move(line));
}

}  // namespace platform::script
