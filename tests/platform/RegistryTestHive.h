#pragma once
// Reading the registry hive file directly, as another program would.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

struct HiveRow {
  std::int64_t type = 0;
  std::vector<std::uint8_t> data;
};

// The row of key and name in the hive file, or nullopt.
std::optional<HiveRow> hiveRow(const std::filesystem::path& hive, const std::string& key, const std::string& name);
// Runs SQL on the hive file (to make fixtures); false on an error.
bool hiveExecute(const std::filesystem::path& hive, const std::string& sql);
