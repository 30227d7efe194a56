/*
 * Writes text as quoted JSON strings. The UTF-8 overload escapes quotes, backslashes and control
 * characters; the UTF-16 overload sends the stretches between lone surrogates through it and
 * writes those surrogates as escapes itself. The jsonString forms return the result as a new
 * string.
 */
#include "platform/Json.h"

#include <cstdio>

#include "platform/Utf.h"

namespace platform {

void appendJsonString(std::string& out, std::string_view utf8) {
  out.push_back('"');
  for (char ch : utf8) {
    // Where char is signed, bytes from 0x80 up would be negative and fall under the 0x20 test
    // below.
    unsigned char c = static_cast<unsigned char>(ch);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      default:
        if (c < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", c);
          out += buf;
        } else {
          out.push_back(ch);
        }
    }
  }
  out.push_back('"');
}

// A lone surrogate has no UTF-8 form; JSON spells it as an escape, so that the text reaches
// the reader as stored rather than with a replacement character in its place.
void appendJsonString(std::string& out, std::u16string_view text) {
  std::size_t from = 0;
  std::string part;
  out.push_back('"');
  auto appendRun = [&](std::size_t to) {
    part.clear();
    appendJsonString(part, toUtf8(text.substr(from, to - from)));
    // The inner call adds its own quotes, which are cut off here because the whole text gets one
    // pair.
    out.append(part, 1, part.size() - 2);
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    char16_t c = text[i];
    if (c < 0xD800 || c > 0xDFFF) continue;
    if (c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      ++i;
      continue;
    }
    appendRun(i);
    char buf[8];
    std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned>(c));
    out += buf;
    from = i + 1;
  }
  appendRun(text.size());
  out.push_back('"');
}

std::string jsonString(std::string_view utf8) {
  std::string out;
  appendJsonString(out, utf8);
  return out;
}

std::string jsonString(std::u16string_view text) {
  std::string out;
  appendJsonString(out, text);
  return out;
}

}  // namespace platform
