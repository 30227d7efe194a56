/*
 * Loads the module behind the modem line at the first request and hands that request and later
 * ones to the entry found there.
 */
#include "telephony/modemmanager/ModemLineModule.h"

#include <mutex>

#include "platform/ProgramModule.h"

namespace platform::telephony {

std::unique_ptr<LineBackend> openModemManagerLine(std::string_view argument, std::string& error) {
  static std::once_flag once;
  static MakeModemLine make = nullptr;
  static std::string loadError;
  std::call_once(once, [] {
    make = reinterpret_cast<MakeModemLine>(openProgramModule(KCB_MODEM_LINE_MODULE_INSTALLED,
                                                             KCB_MODEM_LINE_MODULE_BUILT, modemLineEntry, loadError));
    // A failure is kept like a success: call_once does not run again, so later calls return null
    // with this same reason.
    if (make == nullptr && loadError.empty()) loadError = "its module " KCB_MODEM_LINE_MODULE_BUILT " is not installed";
  });
  if (make == nullptr) {
    error = "the modem line cannot be loaded: " + loadError;
    return nullptr;
  }
  return std::unique_ptr<LineBackend>(make(argument.data(), argument.size(), &error));
}

}  // namespace platform::telephony
