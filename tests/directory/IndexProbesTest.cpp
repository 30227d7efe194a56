#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "DataFolder.h"
#include "device/files.h"
#include "directory/DirectoryStore.h"

namespace {

// The range search as plainly as it can be said, over numbers in memory: probe lo, then hi,
// then the middle, and search the narrowed half.
INT plainSearch(const std::vector<INT>& numbers, std::int64_t lo, std::int64_t hi, INT number) {
  auto holds = [&](std::int64_t i) {
    return i >= 0 && i < static_cast<std::int64_t>(numbers.size()) && numbers[static_cast<std::size_t>(i)] == number;
  };
  if (holds(lo)) return static_cast<INT>(lo);
  if (holds(hi)) return static_cast<INT>(hi);
  if (lo >= hi) return -1;
  std::int64_t mid = (lo + hi) / 2;
  if (holds(mid)) return static_cast<INT>(mid);
  if (number < numbers[static_cast<std::size_t>(mid)]) return plainSearch(numbers, lo + 1, mid - 1, number);
  return plainSearch(numbers, mid + 1, hi - 1, number);
}

INT plainSearch(const std::vector<INT>& numbers, INT number) {
  if (numbers.empty()) return -1;
  return plainSearch(numbers, 0, static_cast<std::int64_t>(numbers.size()) - 1, number);
}

// Sorted numbers with runs of equal ones: few distinct values over many entries.
std::vector<INT> sortedWithRuns(std::mt19937& random, std::size_t size, INT spread) {
  std::uniform_int_distribution<INT> pick(-spread, spread);
  std::vector<INT> numbers(size);
  for (INT& n : numbers) n = pick(random);
  std::sort(numbers.begin(), numbers.end());
  return numbers;
}

// What findEntry answers for each number, against the plain search over the same entries.
void expectPlainAnswers(const DataFolder& data, const std::vector<INT>& numbers, std::mt19937& random,
                        const std::string& tail = {}) {
  std::string index;
  for (INT n : numbers) index += indexEntry(n, 0, 0);
  data.write("A04.idx", index + tail);
  device::FileStream file = device::openFile(u"\\DB\\A04.idx", u"r+b");
  ASSERT_TRUE(file);
  DirectoryStore store(data.folder(), 0);

  std::vector<INT> asked = {INT32_MIN, INT32_MAX, 0, -1};
  if (!numbers.empty()) {
    asked.push_back(numbers.front());
    asked.push_back(numbers.back());
    asked.push_back(numbers.front() - 1);
    asked.push_back(numbers.back() + 1);
    std::uniform_int_distribution<std::size_t> at(0, numbers.size() - 1);
    for (int k = 0; k < 150; ++k) {
      INT n = numbers[at(random)];
      asked.push_back(n);
      asked.push_back(n + 1);  // absent unless the next value is n + 1
    }
  }
  for (INT number : asked) {
    EXPECT_EQ(store.findEntry(number, file.get()), plainSearch(numbers, number))
        << "entries " << numbers.size() << ", number " << number;
  }
}

TEST(RangeSearch, AnswersAsThePlainProbeOrderOverRandomIndexes) {
  DataFolder data;
  std::mt19937 random(20261222);
  // Small indexes, and sizes on both sides of a probe's block and of a range read whole.
  const std::size_t sizes[] = {0, 1, 2, 3, 4, 5, 42, 43, 44, 86, 2729, 2730, 2731, 5461, 40000};
  for (std::size_t size : sizes) {
    for (INT spread : {2, 50, 1 << 30}) expectPlainAnswers(data, sortedWithRuns(random, size, spread), random);
  }
}

TEST(RangeSearch, DamagedIndexesStillAnswerAsTheProbeOrderSays) {
  DataFolder data;
  std::mt19937 random(7);
  for (std::size_t size : {3u, 44u, 3000u, 20000u}) {
    std::vector<INT> shuffled = sortedWithRuns(random, size, 1000);
    std::shuffle(shuffled.begin(), shuffled.end(), random);
    expectPlainAnswers(data, shuffled, random);
    // A partial last entry is no entry.
    expectPlainAnswers(data, sortedWithRuns(random, size, 1000), random, indexEntry(INT32_MAX, 0, 0).substr(0, 7));
  }
}

}  // namespace
