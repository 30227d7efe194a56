#pragma once
// A fresh emulated device in a temporary folder for each test, and small host-side helpers.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

class KernelTestDevice : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  void boot();
  void reboot();

  // A host file under the root with the given bytes; folders on the way are made.
  void writeHostFile(const std::filesystem::path& relative, const std::string& bytes) const;
  std::string readHostFile(const std::filesystem::path& relative) const;

  std::filesystem::path base;  // the temporary folder; the device root is base/"device"
  std::filesystem::path root;
};

// Runs the kernel helper program with arguments; its pid, with stdout readable on outFd.
struct HelperProcess {
  int pid = -1;
  int outFd = -1;
  // The helper's next line of output, without its line end; empty at its end.
  std::string readLine();
  void kill();
  ~HelperProcess();
};
HelperProcess startHelper(std::initializer_list<std::string> args);
