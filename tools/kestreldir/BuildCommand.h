#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "device/types.h"

struct CommandLine;
class DataFolder;

struct TsvEntry {
  std::int32_t localNumber = 0;
  std::u16string name;
  std::u16string address;
};

// One line of "local number TAB name TAB address" (UTF-8, without its line end) of the area
// areaCode. 1, or 0 with the reason in error.
int parseTsvLine(std::string_view line, INT areaCode, TsvEntry& entry, std::string& error);

// The number column of areaCode's input: a local number, or a full number (trunk 0 or +84,
// the area code, the local number) of this area, read as the local number it holds. 1, or 0
// with the reason (another area's code, no number) in error.
int parseNumberField(std::string_view number, INT areaCode, std::int32_t& localNumber, std::string& error);

// Writes an area's directory files from TSV lines in a file or standard input.
int runBuild(const CommandLine& line, const DataFolder& folder);
