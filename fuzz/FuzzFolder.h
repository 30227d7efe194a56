#pragma once
// A temporary device root for the targets that reach files or a booted device; made once
// per fuzzing process and removed when it ends.

#include <filesystem>
#include <string>
#include <string_view>

#include <stdlib.h>

#include "platform/FileSystem.h"

class FuzzFolder {
 public:
  FuzzFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kcb-fuzz-XXXXXX").string();
    if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~FuzzFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  FuzzFolder(const FuzzFolder&) = delete;
  FuzzFolder& operator=(const FuzzFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }

  void write(const std::string& name, std::string_view bytes) const {
    std::FILE* f = std::fopen((path_ / name).c_str(), "wb");
    if (f == nullptr) return;
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
  void remove(const std::string& name) const {
    std::error_code ec;
    std::filesystem::remove(path_ / name, ec);
  }

 private:
  std::filesystem::path path_;
};

// The folder of the process, with the device's paths rooted at it (names matched exactly,
// as the command-line tool's folders are not).
inline const FuzzFolder& rootedFolder() {
  static FuzzFolder f;
  static bool rooted = (platform::setDeviceRoot(f.path(), platform::NameMatching::exact), true);
  (void)rooted;
  return f;
}

// Input bytes taken piece by piece; past the end every piece is empty or zero.
class FuzzInput {
 public:
  FuzzInput(const unsigned char* data, std::size_t size) : rest_(reinterpret_cast<const char*>(data), size) {}
  unsigned byte() {
    if (rest_.empty()) return 0;
    unsigned b = static_cast<unsigned char>(rest_.front());
    rest_.remove_prefix(1);
    return b;
  }
  std::string_view take(std::size_t n) {
    std::string_view piece = rest_.substr(0, n);
    rest_.remove_prefix(piece.size());
    return piece;
  }
  std::string_view rest() const { return rest_; }

 private:
  std::string_view rest_;
};
