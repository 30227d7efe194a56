/*
 * Passes a caller's number to the one describer installed for the process; without one the
 * description is empty.
 */
#include "platform/CallerText.h"

#include <utility>

namespace platform {
namespace {

CallerDescriber& describer() {
  static CallerDescriber d;
  return d;
}

}  // namespace

void setCallerDescriber(CallerDescriber d) { describer() = std::move(d); }

std::u16string describeCaller(std::u16string_view number) { return describer() ? describer()(number) : std::u16string(); }

}  // namespace platform
