#pragma once
// The program on the benchmarks' device: the root of BenchDirectory, whose settings name the
// root itself as the data folder, so that the program looks numbers up in the 1,000,000-subscriber
// province.

#include <functional>
#include <string>
#include <string_view>

struct ProgramDevice {
  // Boots a device on the root (settings written on first use), runs the program in this
  // process under script, and shuts the device down again. Each `bench` line of the script
  // runs measure inside the program's loop. The program's result.
  static int runInProcess(std::string_view script, const std::function<void()>& measure);
  // The root, prepared for a start of the program binary as its own process.
  static const std::string& rootForProcess();
};
