#pragma once
// The framing of the softphone's control socket: netstrings, "LENGTH:PAYLOAD,", one after
// another. Frames are cut from the byte stream as it arrives, and no frame may be longer
// than the bound the reader is made with.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace platform::telephony::sip {

std::string netstring(std::string_view payload);

class NetstringReader {
 public:
  explicit NetstringReader(std::size_t longestFrame) : longestFrame_(longestFrame) {}

  // Appends the frames that bytes complete, in order, to frames. False once the stream is
  // malformed (a length that is no decimal number, has a leading zero or passes the bound;
  // a payload not followed by ','): the frames completed before the fault are still given,
  // and every later feed is refused.
  bool feed(std::string_view bytes, std::vector<std::string>& frames);
  const std::string& fault() const { return fault_; }

 private:
  bool fail(std::string why);

  std::size_t longestFrame_;
  enum class Part { length, payload, comma } part_ = Part::length;
  std::size_t length_ = 0;
  std::size_t lengthDigits_ = 0;
  std::string payload_;
  std::string fault_;
};

}  // namespace platform::telephony::sip
