#include "platform/FileSystem.h"

#include <vector>

#include "platform/Utf.h"

namespace platform {
namespace {

std::optional<std::filesystem::path> currentRoot;

}  // namespace

void setDeviceRoot(const std::filesystem::path& root) { currentRoot = root; }

void clearDeviceRoot() { currentRoot.reset(); }

const std::filesystem::path* deviceRoot() { return currentRoot ? &*currentRoot : nullptr; }

std::optional<std::filesystem::path> resolvePath(std::u16string_view path) {
  for (char16_t c : path) {
    if (c == 0) return std::nullopt;
  }
  if (!currentRoot) return std::filesystem::path(toUtf8(path));

  // A device path: backslashes separate names, empty names (doubled separators) count once,
  // and the path starts at the root whether or not it has a leading backslash.
  std::filesystem::path host = *currentRoot;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find(u'\\', start);
    if (end == std::u16string_view::npos) end = path.size();
    std::u16string_view name = path.substr(start, end - start);
    if (!name.empty()) {
      if (name == u"." || name == u".." || name.find(u'/') != std::u16string_view::npos) return std::nullopt;
      host /= toUtf8(name);
    }
    start = end + 1;
  }
  return host;
}

}  // namespace platform
