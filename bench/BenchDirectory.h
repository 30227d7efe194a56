#pragma once
// The directories the benchmarks run on: sample provinces laid once into a temporary folder
// that the device is rooted at, and the same subscribers as UTF-8 text lines.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "device/types.h"

struct BenchDirectory {
  std::filesystem::path root;
  std::filesystem::path textFile;  // "number TAB name TAB address" lines of the large area
  std::vector<INT> numbers;        // a spread of numbers that the large area holds

  static constexpr INT largeArea = 4;
  static constexpr std::size_t largeCount = 1000000;
  static constexpr INT smallArea = 31;
  static constexpr std::size_t smallCount = 100000;
  static constexpr INT hugeArea = 8;
  static constexpr std::size_t hugeCount = 3000000;

  static std::size_t countOf(INT areaCode);
  static constexpr char16_t folder[] = u"\\";

  // Laid on first use; the folder is removed at exit.
  static const BenchDirectory& get();
};

// A keyword that no sample name or address holds.
inline constexpr char16_t benchMissingKeyword[] = u"Quỳnh Zx";
inline constexpr char benchMissingKeywordUtf8[] = "Quỳnh Zx";
