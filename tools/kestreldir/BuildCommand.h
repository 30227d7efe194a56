#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct CommandLine;
class DataFolder;

struct TsvEntry {
  std::int32_t localNumber = 0;
  std::u16string name;
  std::u16string address;
};

// One line of "local number TAB name TAB address" (UTF-8, without its line end). 1, or 0
// with the reason in error.
int parseTsvLine(std::string_view line, TsvEntry& entry, std::string& error);

// Writes an area's directory files from TSV lines in a file or standard input.
int runBuild(const CommandLine& line, const DataFolder& folder);
