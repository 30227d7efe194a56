#pragma once
// A real softphone (baresip) on loopback for the line tests: its own config folder, free
// ports for SIP and its control socket, no sound device (a sine source, a player writing to
// /dev/null), one account. The test drives it over a control connection of its own; the
// process ends with the object.

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/DeviceFixture.h"

namespace linetest {

using devicetest::Json;

class Softphone {
 public:
  Softphone() = default;
  Softphone(const Softphone&) = delete;
  Softphone& operator=(const Softphone&) = delete;
  ~Softphone();

  // Starts baresip in folder with account (e.g. "<sip:0438251234@127.0.0.1>;regint=0");
  // false with the reason in error.
  bool start(const std::filesystem::path& folder, const std::string& account, std::string& error);
  // Where its control socket listens, as HOST:PORT.
  std::string controlAddress() const;
  // A SIP URI that reaches it, for user.
  std::string uri(std::string_view user) const;

  // Connects the test's own control connection: from then on the events come to the test,
  // not to whoever connected before.
  bool connect();
  bool command(std::string_view command, std::string_view params = "");
  // The next event of class "call" with that type, waiting at most within; missing when none
  // came.
  Json waitForCallEvent(std::string_view type, std::chrono::milliseconds within = std::chrono::seconds(10));

  // Ends the process (it hangs its calls up first).
  void stop();
  std::string log() const;

 private:
  bool launch(std::string& error);
  bool readFrame(Json& message, std::chrono::steady_clock::time_point deadline);

  std::filesystem::path folder_;
  std::string account_;
  int sipPort_ = 0;
  int controlPort_ = 0;
  pid_t pid_ = -1;
  int control_ = -1;
  std::string received_;
};

// True when baresip is installed; the line tests skip with a message otherwise.
bool softphoneInstalled();

}  // namespace linetest
