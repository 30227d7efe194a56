/*
 * Builds the benchmarks' data on the first call of get: a fresh temporary folder becomes the
 * device's root, three sample areas are written into it, and the large one is repeated as text
 * lines. Later calls return the same object. If the folder or an area cannot be made, the process
 * aborts, so no benchmark runs on partial areas.
 */
#include "BenchDirectory.h"

#include <cstdio>
#include <cstdlib>

#include <unistd.h>

#include "directory/SampleDirectory.h"
#include "platform/FileSystem.h"
#include "platform/Utf.h"

namespace {

BenchDirectory lay() {
  BenchDirectory d;
  std::string pattern = (std::filesystem::temp_directory_path() / "kcb-bench-XXXXXX").string();
  // mkdtemp replaces the X's inside pattern itself, which afterwards holds the real path.
  if (::mkdtemp(pattern.data()) == nullptr) std::abort();
  d.root = pattern;
  platform::setDeviceRoot(d.root, platform::NameMatching::exact);
  std::string error;
  for (INT area : {BenchDirectory::largeArea, BenchDirectory::smallArea, BenchDirectory::hugeArea}) {
    if (!SampleDirectory::writeArea(BenchDirectory::folder, area, BenchDirectory::countOf(area), error)) {
      std::fprintf(stderr, "bench: %s\n", error.c_str());
      std::abort();
    }
  }
  d.textFile = d.root / "large.txt";
  std::FILE* text = std::fopen(d.textFile.c_str(), "wb");
  std::size_t k = 0;
  SampleDirectory::forEachSubscriber(BenchDirectory::largeArea, BenchDirectory::largeCount,
                                     [&](const SampleSubscriber& s) {
                                       std::string line = std::to_string(s.localNumber) + "\t" +
                                                          platform::toUtf8(s.name) + "\t" +
                                                          platform::toUtf8(s.address) + "\n";
                                       std::fwrite(line.data(), 1, line.size(), text);
                                       // Keeps subscribers 0, 997, 1994 and so on, which makes
                                       // 1004 numbers out of a million.
                                       if (k++ % 997 == 0) d.numbers.push_back(s.localNumber);
                                     });
  std::fclose(text);
  return d;
}

}  // namespace

std::size_t BenchDirectory::countOf(INT areaCode) {
  if (areaCode == largeArea) return largeCount;
  return areaCode == smallArea ? smallCount : hugeCount;
}

const BenchDirectory& BenchDirectory::get() {
  static const BenchDirectory directory = lay();
  // Constructed after directory and therefore destroyed before it, so root is still valid when the
  // folder is removed.
  static const struct Cleanup {
    ~Cleanup() {
      std::error_code ec;
      std::filesystem::remove_all(directory.root, ec);
    }
  } cleanup;
  return directory;
}
