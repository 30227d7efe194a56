// kestreldir lookup - as a person runs it, a process over a list of numbers of the large area:
// by the directory's own plan over its own forms ("0438251234"), and by today's plan over
// today's forms ("+84 24 3825 1234", "024 3825 1234", "tel:+84-24-3825-1234") and over the
// old forms. KCB_BENCH_KESTRELDIR names another kestreldir binary to measure the same way,
// such as one built before today's plan.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "BenchDirectory.h"

extern char** environ;

namespace {

constexpr std::size_t listLength = 200000;

enum class Forms { old, todays };

// "38251234" as "+84 24 3825 1234", "024 3825 1234", "tel:+84-24-3825-1234", "0084243825 1234".
std::string todaysForm(const std::string& local, std::size_t k) {
  const std::string a = local.substr(0, 4), b = local.substr(4);
  switch (k % 4) {
    case 0:
      return "+84 24 " + a + " " + b;
    case 1:
      return "024 " + a + " " + b;
    case 2:
      return "tel:+84-24-" + a + "-" + b;
    default:
      return "0084 24" + local;
  }
}

const std::string& listFile(Forms forms) {
  static std::string files[2];
  std::string& file = files[static_cast<int>(forms)];
  if (!file.empty()) return file;
  const BenchDirectory& d = BenchDirectory::get();
  file = (d.root / (forms == Forms::old ? "numbers-old.txt" : "numbers-today.txt")).string();
  std::ofstream out(file, std::ios::binary);
  for (std::size_t k = 0; k < listLength; ++k) {
    const std::string local = std::to_string(d.numbers[(k * 37) % d.numbers.size()]);
    out << (forms == Forms::old ? "04" + local : todaysForm(local, k)) << '\n';
  }
  return file;
}

std::string kestreldir() {
  const char* other = std::getenv("KCB_BENCH_KESTRELDIR");
  return other && *other ? other : KCB_KESTRELDIR;
}

// Seconds of one run, or a negative value when it did not run to its end with every number found.
double runLookup(const std::string& input, const char* plan) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, input.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  std::vector<std::string> args = {kestreldir(), "--data", BenchDirectory::get().root.string()};
  if (plan) args.insert(args.end(), {"--plan", plan});
  args.insert(args.end(), {"lookup", "-"});
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  const auto started = std::chrono::steady_clock::now();
  pid_t child = 0;
  const bool spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ) == 0;
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  if (!spawned || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
}

void measure(benchmark::State& state, Forms forms, const char* plan) {
  const std::string& input = listFile(forms);
  for (auto _ : state) {
    const double seconds = runLookup(input, plan);
    if (seconds < 0) {
      state.SkipWithError("lookup - did not find every number");
      return;
    }
    state.SetIterationTime(seconds);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * listLength));
}

// No --plan: also what a kestreldir from before today's plan runs.
void BM_BatchLookupDirectoryPlan(benchmark::State& state) { measure(state, Forms::old, nullptr); }
void BM_BatchLookupTodaysPlanTodaysForms(benchmark::State& state) { measure(state, Forms::todays, "today"); }
void BM_BatchLookupTodaysPlanOldForms(benchmark::State& state) { measure(state, Forms::old, "today"); }

BENCHMARK(BM_BatchLookupDirectoryPlan)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BatchLookupTodaysPlanTodaysForms)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BatchLookupTodaysPlanOldForms)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
