// Lookup and search over a province of a million subscribers, beside the plain pass and a
// text search tool over the same subscribers.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "BenchDirectory.h"
#include "LiteralSearch.h"
#include "device/files.h"
#include "directory/DataFiles.h"
#include "directory/DirectoryStore.h"
#include "directory/RecordKey.h"
#include "directory/SearchRequest.h"
#include "directory/SearchResults.h"
#include "directory/SubscriberRecord.h"
#include "platform/FileSystem.h"

namespace {

// Marks a run of this binary as the measuring child that searchPeak starts; main looks for it
// first.
constexpr char kPeakOption[] = "--search-peak";

// Builds a search that has to go through the whole area: the keyword matches nothing, so the page
// of results never fills and cannot end the pass early.
SearchRequest missingRequest(INT areaCode) {
  SearchRequest request{};
  request.areaCode = areaCode;
  // copy writes no terminator; the zeroed request and the limit of keywordCapacity - 1 leave one
  // in place.
  std::u16string_view(benchMissingKeyword).copy(request.keyword, SearchRequest::keywordCapacity - 1);
  request.byName = 1;
  request.byAddress = 1;
  request.pageSize = SearchResults::capacity;
  // Large enough that the pass should end at the last entry and not by running out of its budget;
  // BM_SearchPass checks this through resumeIndex.
  request.timeBudget = 100000;
  return request;
}

void BM_Lookup(benchmark::State& state) {
  const BenchDirectory& d = BenchDirectory::get();
  std::size_t k = 0;
  SubscriberRecord record;
  for (auto _ : state) {
    // Made inside the loop, so the time of one lookup includes setting up a store.
    DirectoryStore store(BenchDirectory::folder, 0);
    int found = store.lookup(BenchDirectory::largeArea, d.numbers[k++ % d.numbers.size()], record);
    if (!found) state.SkipWithError("a sample number was not found");
    benchmark::DoNotOptimize(record);
  }
}
BENCHMARK(BM_Lookup)->Unit(benchmark::kMicrosecond);

void BM_SearchPass(benchmark::State& state) {
  // Called for its effect: the data is laid and the device rooted before the timed loop begins.
  BenchDirectory::get();
  auto results = std::make_unique<SearchResults>();
  for (auto _ : state) {
    // Made anew for each pass, because search leaves its stopping point in the request.
    SearchRequest request = missingRequest(BenchDirectory::largeArea);
    DirectoryStore store(BenchDirectory::folder, 0);
    store.search(request, results->records, results->count);
    // A resumeIndex of -1 stands for a pass that reached the end; with any other value the time
    // would cover only part of the area.
    if (results->count != 0 || request.resumeIndex != -1) state.SkipWithError("the pass did not run to the end");
  }
  // Each pass counts as a million items, so the reported rate is in subscribers per second and can
  // be set beside the other passes.
  state.SetItemsProcessed(state.iterations() * BenchDirectory::largeCount);
}
BENCHMARK(BM_SearchPass)->Unit(benchmark::kMillisecond);

void BM_LiteralSearchPass(benchmark::State& state) {
  BenchDirectory::get();
  const RecordKey& key = RecordKey::standard();
  for (auto _ : state) {
    // Both files are opened inside the loop, so opening them is part of the measured time.
    device::FileStream index =
        device::openFile(indexFilePath(BenchDirectory::folder, BenchDirectory::largeArea).c_str(), u"rb");
    device::FileStream records =
        device::openFile(recordFilePath(BenchDirectory::folder, BenchDirectory::largeArea).c_str(), u"rb");
    int matches = literalSearchPass(index.get(), records.get(), key.text(), key.length(), benchMissingKeyword);
    if (matches != 0) state.SkipWithError("the keyword matched");
  }
  state.SetItemsProcessed(state.iterations() * BenchDirectory::largeCount);
}
BENCHMARK(BM_LiteralSearchPass)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_RipgrepCount(benchmark::State& state) {
  const BenchDirectory& d = BenchDirectory::get();
  std::string command = std::string("rg -i -c '") + benchMissingKeywordUtf8 + "' '" + d.textFile.string() + "' >/dev/null";
  // Checked ahead of the loop: without rg the shell would exit with 127, which would read as a
  // failed search, not as a missing tool.
  if (std::system("command -v rg >/dev/null") != 0) {
    state.SkipWithError("rg is not installed (make bench installs it)");
    return;
  }
  for (auto _ : state) {
    int status = std::system(command.c_str());
    // rg -c exits 1 when nothing matches, which is what the keyword is for.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 1) state.SkipWithError("rg failed or matched");
  }
  state.SetItemsProcessed(state.iterations() * BenchDirectory::largeCount);
}
// The work is done in a child process, which this process's own CPU time would leave out; wall
// time includes it.
BENCHMARK(BM_RipgrepCount)->Unit(benchmark::kMillisecond)->UseRealTime();

// Peak memory of a process that runs one full search pass, minus that of one that only gets
// ready for it: what the search itself holds at its peak. Two counts: all resident memory (the
// operating system's maximum), which includes the pages of the data files that the pass sees
// in the page cache through its mapping, and the process's own memory without those file
// pages (resident minus shared, sampled while the pass runs), which is what the search
// allocates: its blocks, its threads' stacks.
struct PeakMemory {
  // -1 marks a measurement that failed, which BM_SearchPeakMemory tests for.
  long residentKiB = -1;
  long ownKiB = -1;
};

// Runs this binary again as a child and collects two figures: the maximum resident size from
// wait4, and the child's own memory from the one line it prints. The maximum belongs to a whole
// process and never falls, so it cannot be taken for a single search inside the benchmark process.
// A failed pipe, start or exit gives -1 for both.
PeakMemory searchPeak(INT areaCode, bool search) {
  const BenchDirectory& d = BenchDirectory::get();
  std::string self = "/proc/self/exe";
  std::string area = std::to_string(areaCode);
  int pipeEnds[2];
  if (::pipe(pipeEnds) != 0) return {};
  pid_t child = ::fork();
  if (child == 0) {
    ::dup2(pipeEnds[1], STDOUT_FILENO);
    ::execl(self.c_str(), self.c_str(), kPeakOption, d.root.c_str(), area.c_str(), search ? "1" : "0", nullptr);
    ::_exit(127);
  }
  ::close(pipeEnds[1]);
  char text[64] = {};
  // Blocks until the child prints or ends. With the parent's write end closed, a child that dies
  // silently gives end of file, not an endless wait. The byte held back keeps text terminated for
  // atol.
  ssize_t got = ::read(pipeEnds[0], text, sizeof text - 1);
  ::close(pipeEnds[0]);
  int status = 0;
  rusage usage{};
  ::wait4(child, &status, 0, &usage);
  // A failed execl arrives here as exit status 127.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || got <= 0) return {};
  return {usage.ru_maxrss, std::atol(text)};
}

void BM_SearchPeakMemory(benchmark::State& state) {
  INT area = static_cast<INT>(state.range(0));
  PeakMemory searched, ready;
  for (auto _ : state) {
    searched = searchPeak(area, true);
    // The same child without the search. If it peaks at 8000 KiB and the searching one at 50000,
    // the growth is 42000 KiB.
    ready = searchPeak(area, false);
  }
  if (searched.residentKiB < 0 || ready.residentKiB < 0) state.SkipWithError("the measuring process failed");
  state.counters["entries"] = static_cast<double>(BenchDirectory::countOf(area));
  state.counters["peak_KiB"] = static_cast<double>(searched.residentKiB);
  state.counters["peak_growth_KiB"] = static_cast<double>(searched.residentKiB - ready.residentKiB);
  state.counters["own_growth_KiB"] = static_cast<double>(searched.ownKiB - ready.ownKiB);
}
BENCHMARK(BM_SearchPeakMemory)
    ->Arg(BenchDirectory::smallArea)
    ->Arg(BenchDirectory::largeArea)
    ->Arg(BenchDirectory::hugeArea)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// Resident memory that is no shared file page, in KiB.
long ownResidentKiB() {
  std::FILE* statm = std::fopen("/proc/self/statm", "r");
  long size = 0, resident = 0, shared = 0;
  if (statm == nullptr) return 0;
  // The first three fields of statm are total, resident and shared size, counted in pages.
  int read = std::fscanf(statm, "%ld %ld %ld", &size, &resident, &shared);
  std::fclose(statm);
  // With 4096-byte pages, 3000 resident and 1000 shared pages give 2000 * 4 = 8000 KiB. An
  // unreadable file counts as 0, which never raises the peak.
  return read == 3 ? (resident - shared) * (::sysconf(_SC_PAGESIZE) / 1024) : 0;
}

// The child's side of searchPeak. It takes the parent's folder as the device root and does not
// call BenchDirectory::get, which would lay all the areas again. Results, request and sampler
// thread exist with and without the search, so they cancel out in the difference.
int runPeakChild(const char* root, const char* area, const char* search) {
  platform::setDeviceRoot(root, platform::NameMatching::exact);
  auto results = std::make_unique<SearchResults>();
  SearchRequest request = missingRequest(std::atoi(area));
  std::atomic<bool> done{false};
  std::atomic<long> peak{ownResidentKiB()};
  std::thread sampler([&] {
    while (!done.load()) {
      // Load and store are separate steps, which is enough because only the sampler writes peak
      // until it is joined.
      peak = std::max(peak.load(), ownResidentKiB());
      // A peak shorter than this pause can fall between two samples.
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  });
  if (search[0] == '1') {
    DirectoryStore store(BenchDirectory::folder, 0);
    store.search(request, results->records, results->count);
  }
  // Has to be set before join, or the sampler would loop forever and join would never return.
  done = true;
  sampler.join();
  peak = std::max(peak.load(), ownResidentKiB());
  // The parent reads this as a bare number, so nothing else may be printed to stdout before it.
  std::printf("%ld\n", peak.load());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Tested before the benchmark library parses the arguments, which would report the child's as
  // unrecognized and end the run with 1.
  if (argc == 5 && std::string(argv[1]) == kPeakOption) return runPeakChild(argv[2], argv[3], argv[4]);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
