// kestreldir's command line as any arguments (NUL-separated): parsed or refused with one
// line, and what it parses stays in range (--page-size, --time-budget, --resume AREA:INDEX).

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "tools/kestreldir/CommandLine.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> args{"kestreldir"};
  std::string_view text(reinterpret_cast<const char*>(data), size);
  while (args.size() < 64) {
    std::size_t end = text.find('\0');
    args.emplace_back(text.substr(0, end));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  std::vector<const char*> argv;
  for (const std::string& a : args) argv.push_back(a.c_str());
  argv.push_back(nullptr);
  CommandLine line;
  std::string error;
  if (parseCommandLine(static_cast<int>(args.size()), argv.data(), line, error) != 1) {
    if (error.empty() || error.find('\n') != std::string::npos) std::abort();
    return 0;
  }
  if (line.pageSize < 1 || line.timeBudget < 0 || line.timeBudget > kLongestTimeBudget || line.resume < 0) std::abort();
  usageText(line.command);
  return 0;
}
