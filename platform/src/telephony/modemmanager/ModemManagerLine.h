#pragma once
// A modem's voice line through ModemManager on the system bus: its modems found through the
// service's object manager, each call of the chosen modem's voice interface followed by its
// state changes (ModemCalls), the device's answer, hang-up and dial sent as the call's Accept
// and Hangup and the voice interface's CreateCall and Start. Every bus call is asynchronous;
// the connection's descriptor is waited on by the device's pump.

#include <memory>
#include <string>
#include <string_view>

#include "telephony/LineBackend.h"
#include "telephony/modemmanager/ModemCalls.h"

namespace platform::telephony {

// argument: empty for the first modem with voice, a modem's number ("0") or its object path.
std::unique_ptr<LineBackend> makeModemManagerLine(std::string_view argument, std::string& error);

namespace modemmanager {

class ModemManagerLine : public LineBackend {
 public:
  ModemManagerLine(std::string target, std::string modemPath);
  ~ModemManagerLine() override;

  std::string start() override;
  void stop() override;
  std::string dial(std::u16string_view calledNumber) override;
  std::string answer() override;
  std::string hangup() override;
  LineStatus status() const override;

  int descriptor() const override;
  int timeoutMs() const override;
  bool dispatchReady() override;

 private:
  struct Bus;
  friend struct Bus;

  void setState(std::string state, std::string detail);

  std::string target;     // as given after "modemmanager:"
  std::string wanted;     // the modem's object path, empty for the first with voice
  std::unique_ptr<Bus> bus;
  ModemCalls calls;
  std::string state = "connecting";
  std::string detail;
  bool toldTrouble = false;  // the last state told was waiting or failed
};

}  // namespace modemmanager
}  // namespace platform::telephony
