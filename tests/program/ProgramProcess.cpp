/*
 * Runs the program as a separate process on a device folder and parses the JSON dumps it prints.
 * SetUp makes a temporary directory for the test and TearDown removes it; between calls of run the
 * device folder stays, so a later run sees what an earlier one stored. The lookup functions return
 * references into the dump, which must outlive them.
 */
#include "ProgramProcess.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace programtest {
namespace {

std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace

const Json& mainWindowOf(const Json& dump) { return dump["windows"].find("template", 129); }

// Matches the window as well as the id, since another window may use the same id.
const Json& hotkeyOf(const Json& dump, long long id) {
  const long long window = mainWindowOf(dump)["handle"].integer();
  for (const Json& h : dump["hotkeys"].array)
    if (h["window"].integer() == window && h["id"].integer() == id) return h;
  return Json::missing();
}

const Json& registryValue(const Json& dump, std::string_view name) {
  return dump["registry"]["HKEY_LOCAL_MACHINE\\Software\\KestrelCallerBox"][name];
}

void ProgramProcess::SetUp() {
  std::string pattern = (std::filesystem::temp_directory_path() / "kcb-program-XXXXXX").string();
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  dir = pattern;
  device = dir / "device";
}

void ProgramProcess::TearDown() {
  // With an error code, a failed removal does not throw.
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}

std::string controlText(const Json& window, long long id) { return window["controls"].find("id", id)["text"].string; }

const Json& popupOf(const Json& dump) { return dump["windows"].find("template", 130); }

ProgramRun ProgramProcess::run(std::string_view script, const std::string& extra) {
  {
    // The inner scope closes the file, so the script is fully written before the program starts.
    std::ofstream file(dir / "script", std::ios::binary);
    file << script;
  }
  const std::string command = std::string("'") + KCB_PROGRAM + "' --device '" + device.string() + "' --script '" +
                              (dir / "script").string() + "' " + extra + " >'" + (dir / "out").string() + "' 2>'" +
                              (dir / "err").string() + "' </dev/null";
  const int status = std::system(command.c_str());
  ProgramRun result;
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.err = readFile(dir / "err");
  std::istringstream lines(readFile(dir / "out"));
  for (std::string line; std::getline(lines, line);) {
    result.out.push_back(line);
    if (line.empty() || line.front() != '{') continue;
    bool ok = false;
    // A malformed line fails the test but still adds an entry, which keeps later dumps at their
    // expected indexes.
    result.dumps.push_back(devicetest::parseJson(line, &ok));
    EXPECT_TRUE(ok) << "not JSON: " << line;
  }
  return result;
}

}  // namespace programtest
