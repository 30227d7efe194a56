#pragma once
// The kestrelcallerbox binary as its own process, driven line by line on its standard input
// while it runs, for calls that come from outside (a real line): the test says what the device
// does, reads back dumps until what it waits for shows, and ends the program within bounds.

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/DeviceFixture.h"

namespace linetest {

using devicetest::Json;

class LineProgram {
 public:
  LineProgram() = default;
  LineProgram(const LineProgram&) = delete;
  LineProgram& operator=(const LineProgram&) = delete;
  ~LineProgram();

  // Runs the program on the device root with --script - and the options given; its standard
  // error goes to errPath.
  bool start(const std::filesystem::path& device, const std::vector<std::string>& options,
             const std::filesystem::path& errPath);
  // One script line.
  void send(std::string_view line);
  // The device's state now; missing when the program does not answer.
  Json dump(std::chrono::milliseconds within = std::chrono::seconds(10));
  // Dumps until done holds for one, giving that one; missing when none did within.
  Json dumpUntil(const std::function<bool(const Json&)>& done,
                 std::chrono::milliseconds within = std::chrono::seconds(10));
  // Ends its input and waits for it to end (killing it past the bound); its exit code.
  int finish();
  std::string err() const;

 private:
  pid_t pid_ = -1;
  int in_ = -1;
  int out_ = -1;
  std::string received_;
  std::filesystem::path errPath_;
};

}  // namespace linetest
