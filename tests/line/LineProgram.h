#pragma once
// The kestrelcallerbox binary on a line, driven line by line through its script on standard
// input while calls come from outside: the test says what the device does, reads dumps back
// until what it waits for shows, and ends the program within bounds.

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ChildProcess.h"
#include "platform/DeviceFixture.h"

namespace linetest {

using devicetest::Json;

class LineProgram {
 public:
  // Runs the program on the device root with --script - and the options given; what it
  // writes on standard error goes to errPath.
  bool start(const std::filesystem::path& device, const std::vector<std::string>& options,
             const std::filesystem::path& errPath);
  void send(std::string_view line);
  // The device's state after the lines sent before; missing when the program does not answer.
  Json dump();
  // Dumps until done holds for one, giving that one; missing when none did within.
  Json dumpUntil(const std::function<bool(const Json&)>& done,
                 std::chrono::milliseconds within = std::chrono::seconds(10));
  // Ends its input and waits for its end; its exit code, -1 when it had to be killed.
  int finish();
  std::string err() const;

 private:
  std::unique_ptr<ChildProcess> process_;
  std::filesystem::path errPath_;
};

}  // namespace linetest
