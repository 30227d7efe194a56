#pragma once
// The running program's own path on the device, as GetModuleFileName reports it. It belongs
// to the process, not to one boot of the device: the program sets it once at start.

#include <string>
#include <string_view>

namespace platform {

void setModuleFileName(std::u16string_view devicePath);
std::u16string moduleFileName();

}  // namespace platform
