// A device path as a setting gives it (the data folder's Path): it resolves under the
// device root or not at all, and never names a file outside it.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "FuzzFolder.h"
#include "platform/FileSystem.h"
#include "platform/Utf.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const FuzzFolder& f = rootedFolder();
  std::u16string path(size / 2, u'\0');
  for (std::size_t k = 0; k < path.size(); ++k) path[k] = static_cast<char16_t>(data[2 * k] | data[2 * k + 1] << 8);
  const std::string root = f.path().string() + "/";
  for (auto resolve : {platform::resolvePath, platform::namedHostPath}) {
    std::optional<std::filesystem::path> host = resolve(path);
    if (!host) continue;
    const std::string text = host->lexically_normal().string();
    if (text != f.path().string() && text.rfind(root, 0) != 0) std::abort();
    if (text.find("/../") != std::string::npos) std::abort();
  }
  return 0;
}
