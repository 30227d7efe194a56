#include "SampleCommand.h"

#include "CommandLine.h"
#include "DataFolder.h"
#include "Output.h"
#include "directory/AreaCodeTable.h"
#include "directory/SampleDirectory.h"

namespace {

std::string sampleAreasText() {
  std::string out;
  for (const SampleArea& area : SampleDirectory::areas())
    out += (out.empty() ? "" : ", ") + areaCodeText(area.areaCode);
  return out;
}

}  // namespace

int runSample(const CommandLine& line, const DataFolder& folder) {
  std::string error;
  // A folder with a real directory in it is not laid over by mistake.
  if (!line.force) {
    for (int row = 0; row < AreaCodeTable::rowCount; ++row) {
      INT code = AreaCodeTable::code(row);
      std::string present = folder.presentAreaFile(code);
      if (!present.empty())
        return reportError("sample: " + folder.hostPath().string() + " holds directory files (" + present +
                           "); give --force to lay the sample over the areas " + sampleAreasText());
    }
  }
  if (!SampleDirectory::write(folder.engineFolder(), line.scale, error)) return reportError("sample: " + error);
  std::string out = "sample directory written to " + folder.hostPath().string() + ":";
  for (const SampleArea& area : SampleDirectory::areas()) {
    INT entries = 0;
    folder.areaData(area.areaCode, entries);
    out += " " + areaCodeText(area.areaCode) + " (" + std::to_string(entries) + ")";
  }
  writeOut(out + ", and private subscribers\n");
  return exitSuccess;
}
