// A pair's journal as any bytes, beside a replacement cut short: the next writer puts the
// folder in order, and a reader then opens one whole pair, the old or the new.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "FuzzFolder.h"
#include "device/files.h"
#include "platform/FilePair.h"

namespace {

std::string generation(const device::FileStream& file) {
  char text[16] = {};
  std::size_t got = std::fread(text, 1, sizeof text - 1, file.get());
  return std::string(text, got).substr(0, 3);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const FuzzFolder& f = rootedFolder();
  const platform::FilePair pair{u"\\A.idx", u"\\A.vns", u"\\A.journal"};
  // The old pair under both its names, the new one beside it, as a writer killed after its
  // journal leaves them; the first byte says how far the renames had come.
  const unsigned step = size > 0 ? data[0] % 3 : 0;
  f.write("A.idx.old", "old index");
  f.write("A.vns.old", "old records");
  f.write("A.idx", step >= 2 ? "new index" : "old index");
  f.write("A.vns", step >= 1 ? "new records" : "old records");
  if (step < 2) f.write("A.idx.new", "new index");
  if (step < 1) f.write("A.vns.new", "new records");
  f.write("A.journal", std::string_view(reinterpret_cast<const char*>(data), size).substr(size > 0 ? 1 : 0));

  device::FileStream first, second;
  if (platform::openPair(pair, first, second) == 1 && generation(first) != generation(second)) std::abort();
  first.reset();
  second.reset();
  if (!platform::recoverPair(pair)) std::abort();
  for (const char* left : {"A.journal", "A.idx.old", "A.vns.old", "A.idx.new", "A.vns.new"}) {
    if (std::filesystem::exists(f.path() / left)) std::abort();
  }
  if (platform::openPair(pair, first, second) != 1 || generation(first) != generation(second)) std::abort();
  return 0;
}
