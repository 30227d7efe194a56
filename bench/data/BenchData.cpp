// Lays the data that bench/search.sh runs processes over, and runs the plain search pass as a
// process of its own.
//
//   kcb_bench_data lay DIR      DIR/ordered and DIR/shuffled: the 1,000,000 subscribers of 04
//                               (and smaller provinces for the search of every area), the
//                               record files in index order and in another order; DIR/04.txt
//                               the same subscribers as UTF-8 lines; DIR/numbers.txt numbers
//                               to look up, one a line
//   kcb_bench_data area DIR COUNT
//                               DIR/ordered and DIR/shuffled with COUNT subscribers of 04 alone,
//                               DIR/04.txt the same as UTF-8 lines
//   kcb_bench_data literal FOLDER KEYWORD
//                               the plain pass over FOLDER/A04.*; prints the matches
//   kcb_bench_data floor FOLDER
//                               the floor of a pass: FOLDER/A04.vns mapped and every byte of it
//                               read, one thread per usable core
//   kcb_bench_data map FOLDER   FOLDER/A04.idx and FOLDER/A04.vns mapped with all their pages
//                               and unmapped: what the page cache's layout of the files costs
//                               any program that maps them, whatever it then reads

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "../LiteralSearch.h"
#include "device/files.h"
#include "directory/DataFiles.h"
#include "directory/RecordKey.h"
#include "directory/SampleDirectory.h"
#include "directory/UsableCores.h"
#include "platform/FileSystem.h"
#include "platform/Utf.h"

namespace {

constexpr std::int32_t largeArea = 4;
constexpr std::size_t largeCount = 1000000;
// Further provinces for the search of every area: sizes as a directory of many provinces
// might hold them.
constexpr std::pair<std::int32_t, std::size_t> otherAreas[] = {{8, 1000000}, {31, 300000}, {511, 200000},
                                                              {210, 100000}, {23, 50000}};

std::string readAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

bool writeAll(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

std::uint32_t word(const std::string& bytes, std::size_t at) {
  std::uint32_t v;
  std::memcpy(&v, bytes.data() + at, 4);
  return v;
}

void putWord(std::string& bytes, std::size_t at, std::uint32_t v) { std::memcpy(bytes.data() + at, &v, 4); }

// The same directory with its records laid in a shuffled order, the index pointing at them.
bool shuffleRecords(const std::filesystem::path& from, const std::filesystem::path& to, std::int32_t area) {
  std::string name = "A0" + std::to_string(area);
  std::string index = readAll(from / (name + ".idx"));
  std::string records = readAll(from / (name + ".vns"));
  std::size_t n = index.size() / 12;
  std::vector<std::size_t> order(n);
  for (std::size_t k = 0; k < n; ++k) order[k] = k;
  std::mt19937 random(static_cast<unsigned>(area));
  std::shuffle(order.begin(), order.end(), random);
  std::string shuffled;
  shuffled.reserve(records.size());
  for (std::size_t k : order) {
    std::uint32_t offset = word(index, k * 12 + 4);
    std::uint32_t length = word(index, k * 12 + 8);
    putWord(index, k * 12 + 4, static_cast<std::uint32_t>(shuffled.size()));
    shuffled.append(records, offset, length);
  }
  return writeAll(to / (name + ".idx"), index) && writeAll(to / (name + ".vns"), shuffled);
}

// count subscribers of 04, with the other areas beside them or alone.
int lay(const std::filesystem::path& dir, std::size_t count, bool withOthers) {
  std::filesystem::path ordered = dir / "ordered";
  std::filesystem::path shuffled = dir / "shuffled";
  std::filesystem::create_directories(ordered);
  std::filesystem::create_directories(shuffled);
  platform::setDeviceRoot(ordered, platform::NameMatching::exact);
  std::vector<std::pair<std::int32_t, std::size_t>> areas = {{largeArea, count}};
  if (withOthers) areas.insert(areas.end(), std::begin(otherAreas), std::end(otherAreas));
  std::string error;
  for (auto [area, count] : areas) {
    if (!SampleDirectory::writeArea(u"\\", area, count, error)) {
      std::fprintf(stderr, "kcb_bench_data: %s\n", error.c_str());
      return 2;
    }
    if (!shuffleRecords(ordered, shuffled, area)) {
      std::fprintf(stderr, "kcb_bench_data: cannot write %s\n", shuffled.c_str());
      return 2;
    }
  }
  std::string text;
  std::string numbers;
  std::mt19937 random(1);
  SampleDirectory::forEachSubscriber(largeArea, count, [&](const SampleSubscriber& s) {
    text += std::to_string(s.localNumber) + "\t" + platform::toUtf8(s.name) + "\t" + platform::toUtf8(s.address) + "\n";
    // Nine in ten numbers are held by a subscriber, the others are not.
    std::int32_t number = random() % 10 == 0 ? s.localNumber + 1 : s.localNumber;
    numbers += "04" + std::to_string(number) + "\n";
  });
  // The numbers in a call list's order, not the directory's.
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < numbers.size();) {
    std::size_t end = numbers.find('\n', at);
    lines.push_back(numbers.substr(at, end - at + 1));
    at = end + 1;
  }
  std::shuffle(lines.begin(), lines.end(), random);
  numbers.clear();
  for (const std::string& l : lines) numbers += l;
  if (!writeAll(dir / "04.txt", text) || !writeAll(dir / "numbers.txt", numbers)) {
    std::fprintf(stderr, "kcb_bench_data: cannot write into %s\n", dir.c_str());
    return 2;
  }
  return 0;
}

int literal(const std::filesystem::path& folder, const char* keyword) {
  platform::setDeviceRoot(folder, platform::NameMatching::exact);
  device::FileStream index = device::openFile(indexFilePath(u"\\", largeArea).c_str(), u"rb");
  device::FileStream records = device::openFile(recordFilePath(u"\\", largeArea).c_str(), u"rb");
  if (!index || !records) {
    std::fprintf(stderr, "kcb_bench_data: no directory of 04 in %s\n", folder.c_str());
    return 2;
  }
  const RecordKey& key = RecordKey::standard();
  std::u16string text = platform::toUtf16(keyword);
  int matches = literalSearchPass(index.get(), records.get(), key.text(), key.length(), text.c_str());
  std::printf("%d\n", matches);
  return matches > 0 ? 0 : 1;
}

// Every byte of the record file read once, the file cut into one stretch per thread.
int floorPass(const std::filesystem::path& folder) {
  int fd = ::open((folder / "A04.vns").c_str(), O_RDONLY);
  struct stat st {};
  if (fd < 0 || ::fstat(fd, &st) != 0) {
    std::fprintf(stderr, "kcb_bench_data: no record file of 04 in %s\n", folder.c_str());
    return 2;
  }
  std::size_t size = static_cast<std::size_t>(st.st_size);
  void* mapped = ::mmap(nullptr, size, PROT_READ, MAP_SHARED, fd, 0);
  ::close(fd);
  if (mapped == MAP_FAILED) return 2;
  const auto* bytes = static_cast<const unsigned char*>(mapped);
  std::size_t threads = static_cast<std::size_t>(usableCores());
  std::vector<std::uint64_t> sums(threads);
  auto scan = [&](std::size_t t) {
    std::size_t begin = size / threads * t;
    std::size_t end = t + 1 == threads ? size : size / threads * (t + 1);
    std::uint64_t sum = 0;
    for (std::size_t at = begin; at + 8 <= end; at += 8) {
      std::uint64_t w;
      std::memcpy(&w, bytes + at, 8);
      sum ^= w;
    }
    sums[t] = sum;
  };
  std::vector<std::thread> running;
  for (std::size_t t = 1; t < threads; ++t) running.emplace_back(scan, t);
  scan(0);
  for (std::thread& t : running) t.join();
  std::uint64_t all = 0;
  for (std::uint64_t s : sums) all ^= s;
  std::printf("%llu\n", static_cast<unsigned long long>(all));
  ::munmap(mapped, size);
  return 0;
}

// Both files of 04 mapped, their page tables filled at once, and unmapped again.
int mapFiles(const std::filesystem::path& folder) {
  for (const char* name : {"A04.idx", "A04.vns"}) {
    int fd = ::open((folder / name).c_str(), O_RDONLY);
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0) {
      std::fprintf(stderr, "kcb_bench_data: no %s in %s\n", name, folder.c_str());
      if (fd >= 0) ::close(fd);
      return 2;
    }
    std::size_t size = static_cast<std::size_t>(st.st_size);
    void* mapped = ::mmap(nullptr, size, PROT_READ, MAP_SHARED | MAP_POPULATE, fd, 0);
    ::close(fd);
    if (mapped == MAP_FAILED) return 2;
    ::munmap(mapped, size);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::string command = argc > 1 ? argv[1] : "";
  if (command == "lay" && argc == 3) return lay(argv[2], largeCount, true);
  if (command == "area" && argc == 4) return lay(argv[2], std::strtoull(argv[3], nullptr, 10), false);
  if (command == "floor" && argc == 3) return floorPass(argv[2]);
  if (command == "map" && argc == 3) return mapFiles(argv[2]);
  if (command == "literal" && argc == 4) return literal(argv[2], argv[3]);
  std::fprintf(stderr, "usage: kcb_bench_data lay DIR | area DIR COUNT | literal FOLDER KEYWORD | floor FOLDER | map FOLDER\n");
  return 2;
}
