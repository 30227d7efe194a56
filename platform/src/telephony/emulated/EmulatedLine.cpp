/*
 * Answers each request by reporting its outcome to the network at once, so the call has changed
 * state before the request returns, and the report's error text becomes the answer.
 */
#include "telephony/emulated/EmulatedLine.h"

namespace platform::telephony {

std::string EmulatedLine::ring(std::u16string_view callerNumber, std::u16string_view callerName) {
  return reportIncoming(callerNumber, callerName);
}

std::string EmulatedLine::dial(std::u16string_view calledNumber) { return reportOutgoing(calledNumber); }

std::string EmulatedLine::answer() { return reportConnected(); }

std::string EmulatedLine::hangup() { return reportEnded(); }

LineStatus EmulatedLine::status() const { return {"emulated", "", "ready", ""}; }

}  // namespace platform::telephony
