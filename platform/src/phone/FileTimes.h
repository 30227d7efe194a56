#pragma once
// Seconds since 1970 and the device's FILETIME (100 ns units since 1601).

#include <cstdint>

#include "device/types.h"

namespace platform::phone {

// Clamped to what a FILETIME can hold.
FILETIME fileTimeFromUnixSeconds(std::int64_t seconds);

}  // namespace platform::phone
