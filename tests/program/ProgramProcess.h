#pragma once
// The kestrelcallerbox binary run as its own process on a device root of the test's own, under
// a script, with its dumps read back.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/DeviceFixture.h"

namespace programtest {

using devicetest::Json;

struct ProgramRun {
  int exitCode = -1;
  std::vector<std::string> out;  // every line of standard output
  std::vector<Json> dumps;
  std::string err;
};

// The main window of a dump: the dialog made from template 129; missing when none.
const Json& mainWindowOf(const Json& dump);
// The hotkeys that window holds with that id; missing when none.
const Json& hotkeyOf(const Json& dump, long long id);
// The text of control id of a window of a dump.
std::string controlText(const Json& window, long long id);
// The caller popup of a dump (template 130); missing when none.
const Json& popupOf(const Json& dump);
// The settings' registry value name of a dump (its "registry" section).
const Json& registryValue(const Json& dump, std::string_view name);

class ProgramProcess : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Runs the program with script as its --script file and extra options.
  ProgramRun run(std::string_view script, const std::string& extra = "");

  std::filesystem::path dir;
  std::filesystem::path device;  // the device root, made by the program's first start
  std::filesystem::path dataFolder() const { return device / "Storage Card" / "KestrelCallerBox" / "DB"; }
};

}  // namespace programtest
