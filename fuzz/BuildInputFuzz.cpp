// The lines that kestreldir build reads: each parses or is refused with a reason, and what
// parses is encoded into a record within its bounds or refused.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "FuzzFolder.h"
#include "directory/DirectoryWriter.h"
#include "tools/kestreldir/BuildCommand.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  rootedFolder();
  std::string_view text(reinterpret_cast<const char*>(data), size);
  // The writer never commits: its records stay in memory, below the size it writes out at.
  DirectoryWriter writer(u"\\", 64);
  std::uint64_t lineNumber = 0;
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    ++lineNumber;
    TsvEntry entry;
    std::string error;
    if (parseTsvLine(line, 64, entry, error)) {
      writer.add(entry.localNumber, entry.name, entry.address, lineNumber);
    } else if (error.empty()) {
      std::abort();
    }
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return 0;
}
