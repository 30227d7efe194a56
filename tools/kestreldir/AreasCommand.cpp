#include "AreasCommand.h"

#include <cstdio>

#include "CommandLine.h"
#include "DataFolder.h"
#include "Output.h"
#include "directory/AreaCodeTable.h"
#include "platform/Json.h"
#include "platform/Utf.h"

int runAreas(const CommandLine& line, const DataFolder& folder) {
  std::string out = line.json ? "[\n" : "";
  for (int row = 0; row < AreaCodeTable::rowCount; ++row) {
    INT code = AreaCodeTable::code(row);
    INT entries = 0;
    bool data = folder.areaData(code, entries);
    std::u16string_view name = AreaCodeTable::name(row);
    if (line.json) {
      out += "  {\"row\": " + std::to_string(row) + ", \"code\": " + platform::jsonString(areaCodeText(code)) +
             ", \"name\": " + platform::jsonString(name) + ", \"data\": " + (data ? "true" : "false") +
             ", \"entries\": " + std::to_string(entries) + "}" + (row + 1 < AreaCodeTable::rowCount ? "," : "") + "\n";
      continue;
    }
    char head[48];
    std::snprintf(head, sizeof head, "%2d  %-5s %10s  ", row, areaCodeText(code).c_str(),
                  data ? std::to_string(entries).c_str() : "no data");
    out += head + platform::toUtf8(name) + "\n";
  }
  if (line.json) out += "]\n";
  writeOut(out);
  return exitSuccess;
}
