#pragma once
// The network a mobile number was issued to, by its first two national digits. A number
// may have moved to another network since.

#include <string_view>

#include "device/types.h"

// The index of the network that issued the nine-digit national number, or -1.
int mobileNetworkOf(std::string_view nationalNumber);
// Its name; empty for -1.
LPCWSTR mobileNetworkName(int network);
