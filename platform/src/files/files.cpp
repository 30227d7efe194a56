#include "device/files.h"

#include <string>

#include "platform/FileFaults.h"
#include "platform/FileSystem.h"

namespace {

std::u16string_view viewOf(LPCWSTR text) {
  if (text == nullptr) return {};
  std::size_t n = 0;
  while (text[n] != 0) ++n;
  return {text, n};
}

}  // namespace

FILE* _wfopen(LPCWSTR path, LPCWSTR mode) {
  std::u16string_view modeText = viewOf(mode);
  if (path == nullptr || modeText.empty() || modeText.size() > 8) return nullptr;
  std::string narrowMode;
  for (char16_t c : modeText) {
    if (c > 0x7F) return nullptr;
    narrowMode.push_back(static_cast<char>(c));
  }
  if (platform::FileFaults::shouldFail(platform::FileOperation::open)) return nullptr;
  auto hostPath = platform::resolvePath(viewOf(path));
  if (!hostPath) return nullptr;
  return std::fopen(hostPath->c_str(), narrowMode.c_str());
}

namespace device {

void FileCloser::operator()(FILE* f) const noexcept {
  if (f != nullptr) std::fclose(f);
}

}  // namespace device
