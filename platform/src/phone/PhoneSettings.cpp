/*
 * Holds the one phone state of the process, built on first use, with the accessors that read and
 * change it.
 */
#include "platform/PhoneSettings.h"

#include <utility>

#include "phone/PhoneState.h"

namespace platform::phone {
namespace {
constexpr char16_t defaultCallWindowTitle[] = u"Phone - Incoming...";
}  // namespace

PhoneState& phoneState() {
  static PhoneState s;
  return s;
}

void resetPhoneState() {
  // Drops the open call logs as well, so their handles stop working, and restarts the handle
  // numbering.
  phoneState() = PhoneState{};
  phoneState().callWindowTitle = defaultCallWindowTitle;
}

void setCallWindowTitle(std::u16string title) { phoneState().callWindowTitle = std::move(title); }

const std::u16string& callWindowTitle() { return phoneState().callWindowTitle; }

const std::vector<std::u16string>& dialledByProgram() { return phoneState().dialled; }

}  // namespace platform::phone
