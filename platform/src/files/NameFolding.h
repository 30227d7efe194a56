#pragma once
// Device names compare without regard to case, as on the device.

#include <string>
#include <string_view>

namespace platform::files {

std::u16string foldName(std::u16string_view name);
bool sameNameNoCase(std::u16string_view a, std::u16string_view b);
// A search pattern's last component against one name: '*' any run, '?' one unit, "*.*" all.
bool matchesPattern(std::u16string_view pattern, std::u16string_view name);
// No unpaired surrogate: the text converts to UTF-8 and back unchanged.
bool wellFormed(std::u16string_view text);
// A host name that is valid UTF-8, converted; false for a name the device cannot spell.
bool deviceNameOf(std::string_view hostName, std::u16string& deviceName);

// A terminated wide text handed in by the program; empty for null.
inline std::u16string_view wideView(const char16_t* text) {
  return text == nullptr ? std::u16string_view() : std::u16string_view(text);
}

}  // namespace platform::files
