#pragma once
// The call log in <root>/phone.sqlite3: calls(id, start_utc, kind, number, name), in log
// order by id. Every access opens the file, works and closes it.

#include <optional>
#include <vector>

#include "platform/PhoneSettings.h"

namespace platform::phone {

// The whole log, oldest first; empty when there is no log yet; nullopt when it cannot be read.
std::optional<std::vector<CallRecord>> readCallLog();

}  // namespace platform::phone
