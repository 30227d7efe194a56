#pragma once
// Records of comma-separated values as RFC 4180 gives them: fields in double quotes may hold
// the delimiter, line breaks and doubled quotes; line ends LF or CRLF. A quote inside an
// unquoted field, text after a closing quote and a quote left open are refused.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "InputLines.h"

struct CsvRecord {
  std::uint64_t line = 0;  // the line on which the record begins
  std::vector<std::string> fields;
};

// Every record of bytes; blank lines are skipped. 1, or 0 with the problem and no records.
int readCsvRecords(std::string_view bytes, char delimiter, std::vector<CsvRecord>& records, InputProblem& problem);

// ';' when the first line holds more of them than commas (spreadsheets of locales whose
// decimal mark is a comma write it), else ','.
char csvDelimiter(std::string_view bytes);

// One field, quoted when it must be.
std::string csvField(std::string_view text);
