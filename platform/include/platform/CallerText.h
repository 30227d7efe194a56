#pragma once
// What the program says about a caller's number, for the desktop's side of the device (a
// notification while the phone rings). The program registers it before it boots the device;
// without it the desktop shows the number alone. The device itself knows no directory.

#include <functional>
#include <string>
#include <string_view>

namespace platform {

using CallerDescriber = std::function<std::u16string(std::u16string_view number)>;

void setCallerDescriber(CallerDescriber describer);
// The program's text for the number, empty when it gave none.
std::u16string describeCaller(std::u16string_view number);

}  // namespace platform
