#pragma once
// UTF-8 and UTF-16 conversions for the device's edges (host paths, scripts, dumps).
// Unpaired surrogates and malformed bytes become U+FFFD.

#include <string>
#include <string_view>

namespace platform {

std::string toUtf8(std::u16string_view text);
// toUtf8's bytes added to out.
void appendUtf8(std::string& out, std::u16string_view text);
std::u16string toUtf16(std::string_view text);

}  // namespace platform
