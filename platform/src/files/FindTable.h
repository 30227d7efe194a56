#pragma once
// The open folder searches, ended with the device.

namespace platform::files {

void closeAllSearches();

}  // namespace platform::files
