#pragma once
// A temporary data folder that the device is rooted at for one test; the engine reaches it
// as the root folder.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include <unistd.h>

#include "platform/FileSystem.h"

class TestFolder {
 public:
  TestFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kcb-tools-XXXXXX").string();
    path_ = ::mkdtemp(pattern.data()) ? std::filesystem::path(pattern) : std::filesystem::path();
    platform::setDeviceRoot(path_);
  }
  ~TestFolder() {
    platform::clearDeviceRoot();
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TestFolder(const TestFolder&) = delete;
  TestFolder& operator=(const TestFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // The folder as the engine takes it.
  static constexpr char16_t engine[] = u"\\";

  std::string read(const std::string& name) const {
    std::ifstream in(path_ / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  void write(const std::string& name, const std::string& bytes) const {
    std::ofstream(path_ / name, std::ios::binary) << bytes;
  }
  bool exists(const std::string& name) const { return std::filesystem::exists(path_ / name); }
  // Names in the folder, sorted, for checking that nothing stray was left.
  std::string listing() const {
    std::set<std::string> sorted;
    for (const auto& e : std::filesystem::directory_iterator(path_)) sorted.insert(e.path().filename().string());
    std::string names;
    for (const std::string& n : sorted) names += n + " ";
    return names;
  }

 private:
  std::filesystem::path path_;
};
