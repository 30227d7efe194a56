#pragma once
// The modem line lives in a module of its own (kcb-line-modem.so, with the D-Bus library it
// needs), opened when the line is chosen: a program on another line never loads that library
// and the system libraries behind it. What the module finds of the device it takes from the
// program that opens it.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "telephony/LineBackend.h"

namespace platform::telephony {

inline constexpr const char* modemLineEntry = "kcbMakeModemManagerLine";
// The module's entry: makeModemManagerLine's line, or null with error set.
using MakeModemLine = LineBackend* (*)(const char* argument, std::size_t length, std::string* error);

// makeModemManagerLine through the module, which is opened at the first call.
std::unique_ptr<LineBackend> openModemManagerLine(std::string_view argument, std::string& error);

}  // namespace platform::telephony
