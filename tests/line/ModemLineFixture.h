#pragma once
// A private message bus of the test's own (its own configuration and address; never the
// machine's buses), the stand-in modem service on it, and the program running on the device
// against that bus with --line modemmanager, driven line by line through its script on
// standard input.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "platform/DeviceFixture.h"

namespace linetest {

using devicetest::Json;

class ModemLineFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The stand-in service on the bus, with its modem unless withModem is false; it has taken
  // its name when this returns.
  void startModem(bool withModem = true);
  void stopModem();
  // The program on the test's device, on the modem line (or the given --line value).
  void startProgram(const std::string& line = "modemmanager", const std::string& view = "none",
                    const std::vector<std::string>& options = {});
  // The program's state after the script lines before it have run.
  Json dump();
  // What the program wrote on standard error so far.
  std::string programErrors() const;

  std::filesystem::path dir;
  std::string address;  // the private bus's
  std::unique_ptr<ChildProcess> bus;
  std::unique_ptr<ChildProcess> modem;
  std::unique_ptr<ChildProcess> program;
};

// The dump's main window and popup (templates 129 and 130), missing when not there.
const Json& mainWindowOf(const Json& dump);
const Json& popupOf(const Json& dump);
std::string controlText(const Json& window, long long id);

}  // namespace linetest
