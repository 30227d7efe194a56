#pragma once
// What the phone keeps between calls of its shell functions, reset by every boot.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/PhoneSettings.h"

namespace platform::phone {

// An open call log: the entries as they were when it was opened, and the texts of the
// entry read last, to which that entry points.
struct OpenCallLog {
  std::vector<CallRecord> records;
  std::size_t next = 0;
  std::u16string number;
  std::u16string name;
};

struct PhoneState {
  std::u16string callWindowTitle;
  std::vector<std::u16string> dialled;
  std::map<std::uintptr_t, std::unique_ptr<OpenCallLog>> logs;
  std::uintptr_t nextLogHandle = 0x50000000u;
};

PhoneState& phoneState();
void resetPhoneState();

}  // namespace platform::phone
