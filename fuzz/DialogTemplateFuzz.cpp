// Dialog templates as resources give them: the device's parser and the program's reader
// both stop at the end of the bytes, whatever the header declares.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <span>
#include <vector>

#include "dialogbase/DialogTemplateReader.h"
#include "platform/DialogTemplate.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // A template starts on a DWORD boundary, as resources hold it.
  std::vector<std::uint32_t> aligned((size + 3) / 4);
  if (size > 0) std::memcpy(aligned.data(), data, size);
  const auto* bytes = reinterpret_cast<const BYTE*>(aligned.data());

  std::optional<platform::DialogTemplate> parsed = platform::parseDialogTemplate(std::span<const BYTE>(bytes, size));
  DialogTemplateItems items;
  bool read = readDialogTemplate(bytes, size, items);
  if (parsed && read && parsed->items.size() != items.items.size()) std::abort();
  if (read && items.items.size() > size / 18 + 1) std::abort();
  return 0;
}
