// The modem line's module: its one entry, plain C, for ModemLineModule.
#include "telephony/modemmanager/ModemLineModule.h"
#include "telephony/modemmanager/ModemManagerLine.h"

extern "C" __attribute__((visibility("default"))) platform::telephony::LineBackend* kcbMakeModemManagerLine(
    const char* argument, std::size_t length, std::string* error) {
  return platform::telephony::makeModemManagerLine({argument, length}, *error).release();
}
