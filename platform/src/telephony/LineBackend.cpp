#include "telephony/LineBackend.h"

namespace platform::telephony {

std::string LineBackend::ring(std::u16string_view, std::u16string_view) {
  return "calls ring from the " + status().kind + " line itself, not from the device";
}

}  // namespace platform::telephony
