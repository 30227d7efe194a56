#pragma once
// The little JSON the device and the tools write: quoted strings with escapes.

#include <string>
#include <string_view>

namespace platform {

// Appends text (UTF-8) as a JSON string literal, quotes included.
void appendJsonString(std::string& out, std::string_view utf8);
void appendJsonString(std::string& out, std::u16string_view text);
std::string jsonString(std::string_view utf8);
std::string jsonString(std::u16string_view text);

}  // namespace platform
