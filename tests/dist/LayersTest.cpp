// The folders as layers: no source of a folder includes a header of a folder above it.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Lowest first. The platform's own private folders (core/, files/, script/, ...) are reached
// from inside platform/ and from the views and the launcher, which sit above it.
const std::vector<std::string> layers = {"messages", "platform", "directory", "resources", "dialogbase", "settings",
                                         "telephony", "dialogs",  "app",       "views",      "launcher"};

int rankOf(const std::string& folder) {
  for (std::size_t i = 0; i < layers.size(); ++i) {
    if (layers[i] == folder) return static_cast<int>(i);
  }
  return -1;
}

// The layer a quoted include names by its first folder, or -1 for one of no layer. A header
// of the platform's private folders (platform/src/telephony/... beside the program's
// telephony/) is the platform's.
int includedRank(const fs::path& top, const std::string& path) {
  if (fs::exists(top / "platform" / "src" / path)) return 0;
  const auto slash = path.find('/');
  if (slash == std::string::npos) return -1;
  return rankOf(path.substr(0, slash));
}

TEST(SourceLayers, NoFolderIncludesAHigherOne) {
  const fs::path top = KCB_SOURCE_DIR;
  const std::regex include(R"re(^\s*#\s*include\s+"([^"]+)")re");
  std::vector<std::string> offences;
  int filesRead = 0;
  for (const std::string& layer : layers) {
    const int rank = rankOf(layer);
    for (const auto& entry : fs::recursive_directory_iterator(top / layer)) {
      const auto ext = entry.path().extension();
      if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
      ++filesRead;
      std::ifstream in(entry.path());
      std::string line;
      int lineNumber = 0;
      while (std::getline(in, line)) {
        ++lineNumber;
        std::smatch m;
        if (!std::regex_search(line, m, include)) continue;
        if (includedRank(top, m[1]) > rank) {
          offences.push_back(fs::relative(entry.path(), top).string() + ":" + std::to_string(lineNumber) + " " +
                             m[1].str());
        }
      }
    }
  }
  EXPECT_GT(filesRead, 100);
  std::string all;
  for (const auto& o : offences) all += o + "\n";
  EXPECT_TRUE(offences.empty()) << all;
}

}  // namespace
