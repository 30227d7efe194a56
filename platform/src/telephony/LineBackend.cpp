/*
 * Refuses a ring request, naming the line's kind, for backends that do not override it.
 */
#include "telephony/LineBackend.h"

#include "messages/Messages.h"

namespace platform::telephony {

std::string LineBackend::ring(std::u16string_view, std::u16string_view) {
  return messages::fill(messages::tr("calls ring from the %1 line itself, not from the device"), {status().kind});
}

}  // namespace platform::telephony
