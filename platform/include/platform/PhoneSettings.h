#pragma once
// Settings and records of the device's phone: the title of its own call window, and the
// call log (<root>/phone.sqlite3) that every call that ends joins.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/CallLogStore.h"

namespace platform::phone {

// The phone's call window is titled this while a call rings or is up; each boot restores
// the default, "Phone - Incoming...".
void setCallWindowTitle(std::u16string title);
const std::u16string& callWindowTitle();

// The numbers the program asked the phone to dial (and the user did not refuse), oldest first.
const std::vector<std::u16string>& dialledByProgram();

// Appends to the call log, after its last entry; false when the log cannot be written, with
// the reason in why (when given).
bool appendCall(const CallRecord& record, std::string* why = nullptr);

}  // namespace platform::phone
