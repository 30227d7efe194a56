/*
 * Writes netstrings and cuts them back out of a byte stream. The reader is a state machine that
 * goes from length to payload to comma and round again, keeping its place between feeds, so a
 * frame may arrive in pieces of any size and one feed may complete several.
 */
#include "telephony/sip/Netstring.h"

#include <algorithm>

namespace platform::telephony::sip {

std::string netstring(std::string_view payload) {
  std::string out = std::to_string(payload.size());
  out += ':';
  out += payload;
  out += ',';
  return out;
}

// feed takes a non-empty fault_ as the sign of a broken stream, so why must not be empty.
bool NetstringReader::fail(std::string why) {
  fault_ = std::move(why);
  return false;
}

bool NetstringReader::feed(std::string_view bytes, std::vector<std::string>& frames) {
  if (!fault_.empty()) return false;
  while (!bytes.empty()) {
    switch (part_) {
      case Part::length: {
        const char c = bytes.front();
        bytes.remove_prefix(1);
        if (c == ':') {
          // The digit count tells ":" from "0:", since length_ is 0 in both; the second is a valid
          // empty frame.
          if (lengthDigits_ == 0) return fail("a frame without its length");
          part_ = Part::payload;
          payload_.clear();
          payload_.reserve(length_);
          break;
        }
        if (c < '0' || c > '9') return fail("a frame length that is not a decimal number");
        if (lengthDigits_ == 1 && length_ == 0) return fail("a frame length with a leading zero");
        length_ = length_ * 10 + static_cast<std::size_t>(c - '0');
        ++lengthDigits_;
        // Checked at each digit, so length_ is within the bound before the next multiplication and
        // a long run of digits can't overflow it.
        if (length_ > longestFrame_) {
          return fail("a frame longer than " + std::to_string(longestFrame_) + " bytes");
        }
        break;
      }
      case Part::payload: {
        const std::size_t take = std::min(bytes.size(), length_ - payload_.size());
        payload_.append(bytes.substr(0, take));
        bytes.remove_prefix(take);
        // For an empty frame, take is 0 and this moves on to the comma without using up a byte.
        if (payload_.size() == length_) part_ = Part::comma;
        break;
      }
      case Part::comma:
        if (bytes.front() != ',') return fail("a frame not closed by ','");
        bytes.remove_prefix(1);
        frames.push_back(std::move(payload_));
        payload_.clear();
        part_ = Part::length;
        length_ = 0;
        lengthDigits_ = 0;
        break;
    }
  }
  return true;
}

}  // namespace platform::telephony::sip
