#pragma once
// The emulated network, the device's default line: a call rings, is dialled, answered and hung
// up when the device (its script, console or window) says so, and nothing else.

#include "telephony/LineBackend.h"

namespace platform::telephony {

class EmulatedLine : public LineBackend {
 public:
  std::string start() override { return {}; }
  std::string ring(std::u16string_view callerNumber, std::u16string_view callerName) override;
  std::string dial(std::u16string_view calledNumber) override;
  std::string answer() override;
  std::string hangup() override;
  LineStatus status() const override;
  bool dispatchReady() override { return false; }
};

}  // namespace platform::telephony
