// The registry's file itself as any bytes: opened as a hive, or set aside as damaged with a
// new one begun; either way the device reads and writes a registry.

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "FuzzFolder.h"
#include "registry/Hive.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const FuzzFolder& f = rootedFolder();
  f.remove("registry.sqlite3.damaged");
  f.remove("registry.sqlite3-journal");
  f.write("registry.sqlite3", std::string_view(reinterpret_cast<const char*>(data), size));
  // The one line a damaged hive gives goes nowhere: it would drown the fuzzer's own.
  int saved = ::dup(STDERR_FILENO);
  int null = ::open("/dev/null", O_WRONLY);
  ::dup2(null, STDERR_FILENO);
  std::unique_ptr<platform::registry::Hive> hive = platform::registry::Hive::open(f.path() / "registry.sqlite3");
  ::dup2(saved, STDERR_FILENO);
  ::close(saved);
  ::close(null);
  if (!hive) std::abort();
  std::optional<std::vector<std::string>> keys = hive->keys();
  if (!keys) std::abort();
  return 0;
}
