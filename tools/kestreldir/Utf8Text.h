#pragma once
// Texts handed to the tool (arguments, build input) are UTF-8; anything else is refused
// rather than stored with replacement characters.

#include <string_view>

bool validUtf8(std::string_view text);
