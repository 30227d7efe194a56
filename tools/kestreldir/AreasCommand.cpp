/*
 * Walks the area-code table row by row, asks the data folder whether each area has data and how
 * many entries, and builds the listing as aligned text or as a JSON array. Problems met on the way
 * are collected without repeats and reported only after the complete listing is written. Any such
 * problem turns the exit status into an error.
 */
#include "AreasCommand.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "CommandLine.h"
#include "DataFolder.h"
#include "Output.h"
#include "directory/AreaCodeTable.h"
#include "messages/Messages.h"
#include "platform/Json.h"
#include "platform/Utf.h"

using messages::tr;

int runAreas(const CommandLine& line, const DataFolder& folder) {
  std::string out = line.json ? "[\n" : "";
  std::vector<std::string> unreadable;
  for (int row = 0; row < AreaCodeTable::rowCount; ++row) {
    INT code = AreaCodeTable::code(row);
    INT entries = 0;
    bool data = folder.areaData(code, entries);
    // A file that is there and cannot be read is no missing file: it is named with the reason.
    if (std::string file = data ? std::string() : folder.unreadableAreaFile(code);
        !file.empty() && std::find(unreadable.begin(), unreadable.end(), file) == unreadable.end())
      unreadable.push_back(file);
    // So is an index whose damage its readers would pass over.
    for (const std::string& damage : data ? folder.indexDamage(code) : std::vector<std::string>()) {
      if (std::find(unreadable.begin(), unreadable.end(), damage) == unreadable.end()) unreadable.push_back(damage);
    }
    std::u16string_view name = AreaCodeTable::name(row);
    if (line.json) {
      out += "  {\"row\": " + std::to_string(row) + ", \"areaCode\": " + std::to_string(code) +
             ", \"code\": " + platform::jsonString(areaCodeText(code)) +
             ", \"name\": " + platform::jsonString(name) + ", \"data\": " + (data ? "true" : "false") +
             ", \"entries\": " + std::to_string(entries) + "}" + (row + 1 < AreaCodeTable::rowCount ? "," : "") + "\n";
      continue;
    }
    // The name is appended outside this buffer, so the 48 bytes bound just the row, code and
    // count, and a long name is not cut.
    char head[48];
    std::snprintf(head, sizeof head, "%2d  %-5s %10s  ", row, areaCodeText(code).c_str(),
                  data ? std::to_string(entries).c_str() : tr("no data"));
    out += head + platform::toUtf8(name) + "\n";
  }
  if (line.json) out += "]\n";
  writeOut(out);
  for (const std::string& file : unreadable) reportError(file);
  // An area that simply has no data adds nothing to the list, so a table with gaps still ends in
  // success.
  return unreadable.empty() ? exitSuccess : exitError;
}
