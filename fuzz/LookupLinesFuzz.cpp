// Standard input of lookup - as any bytes: every line is answered in order, one too long for
// a number is refused by its number, and nothing is echoed longer than the line limit.

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "FuzzFolder.h"
#include "tools/kestreldir/BatchLookup.h"
#include "tools/kestreldir/CommandLine.h"
#include "tools/kestreldir/DataFolder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static FuzzFolder f;
  static bool ready = [] {
    f.write("A04.idx", std::string("\xE2\x10\x47\x02\0\0\0\0\x03\0\0\0", 12));
    f.write("A04.vns", "abc");
    return true;
  }();
  (void)ready;
  f.write("in", std::string_view(reinterpret_cast<const char*>(data), size));
  if (std::freopen((f.path() / "in").c_str(), "rb", stdin) == nullptr) std::abort();
  if (std::freopen((f.path() / "out").c_str(), "wb", stdout) == nullptr) std::abort();
  int saved = ::dup(STDERR_FILENO);
  int null = ::open("/dev/null", O_WRONLY);
  ::dup2(null, STDERR_FILENO);
  DataFolder folder;
  std::string error;
  CommandLine line;
  line.command = Command::lookup;
  line.json = size > 0 && data[0] % 2 == 0;
  line.arguments = {"-"};
  int status = folder.open(f.path().string(), false, error) ? runBatchLookup(line, folder) : -1;
  std::fflush(stdout);
  ::dup2(saved, STDERR_FILENO);
  ::close(saved);
  ::close(null);
  if (status < 0 || status > 2) std::abort();
  // No answer echoes more than the line limit of its number.
  std::FILE* out = std::fopen((f.path() / "out").c_str(), "rb");
  std::string answer;
  for (int c; (c = std::fgetc(out)) != EOF;) {
    if (c != '\n') {
      answer.push_back(static_cast<char>(c));
      continue;
    }
    if (answer.size() > 4 * 256 + 512) std::abort();
    answer.clear();
  }
  std::fclose(out);
  return 0;
}
