/*
 * Refuses a folder that already holds an area's directory file unless forced, then writes the
 * sample and reads each sample area back through the folder to report its entry count.
 */
#include "SampleCommand.h"

#include "CommandLine.h"
#include "DataFolder.h"
#include "Output.h"
#include "directory/AreaCodeTable.h"
#include "directory/SampleDirectory.h"
#include "messages/Messages.h"

using messages::fill;
using messages::tr;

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
    // Every row of the table is checked, not just the sample's areas, so a file of an unrelated
    // area is enough to refuse.
    for (int row = 0; row < AreaCodeTable::rowCount; ++row) {
      INT code = AreaCodeTable::code(row);
      std::string present = folder.presentAreaFile(code);
      if (!present.empty())
        return reportError(fill(tr("sample: %1 holds directory files (%2); give --force to lay the sample over the areas %3"),
                                {folder.hostPath().string(), present, sampleAreasText()}));
    }
  }
  if (!SampleDirectory::write(folder.engineFolder(), line.scale, error)) return reportError(fill(tr("sample: %1"), {error}));
  std::string areas;
  for (const SampleArea& area : SampleDirectory::areas()) {
    // Reset for each area, so one for which areaData sets nothing shows 0 and not the previous
    // count.
    INT entries = 0;
    folder.areaData(area.areaCode, entries);
    areas += " " + areaCodeText(area.areaCode) + " (" + std::to_string(entries) + ")";
  }
  // Each piece of areas brings its own leading space, hence none before %2.
  writeOut(fill(tr("sample directory written to %1:%2, and private subscribers"), {folder.hostPath().string(), areas}) + "\n");
  return exitSuccess;
}
