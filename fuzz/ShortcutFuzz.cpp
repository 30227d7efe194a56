// A start-up shortcut file as any bytes: its target is read only from the form
// "<units>#<target>" and never longer than the count it gives; what shortcutText writes
// reads back.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "FuzzFolder.h"
#include "platform/Shortcut.h"
#include "platform/Utf.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const FuzzFolder& f = rootedFolder();
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  f.write("start.lnk", bytes);
  std::optional<std::u16string> target = platform::readShortcutTarget(u"\\start.lnk");
  if (target && (bytes.find('#') == std::string_view::npos || target->size() > size)) std::abort();
  std::u16string text = platform::toUtf16(bytes);
  f.write("again.lnk", platform::shortcutText(text));
  std::optional<std::u16string> again = platform::readShortcutTarget(u"\\again.lnk");
  if (!text.empty() && (!again || *again != text)) std::abort();
  return 0;
}
