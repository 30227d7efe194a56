#include "SampleCommand.h"

#include "CommandLine.h"
#include "DataFolder.h"
#include "Output.h"
#include "directory/SampleDirectory.h"
#include "messages/Messages.h"

using messages::fill;
using messages::tr;

int runSample(const CommandLine& line, const DataFolder& folder) {
  std::string error;
  if (!SampleDirectory::write(folder.engineFolder(), line.scale, error)) return reportError(fill(tr("sample: %1"), {error}));
  std::string areas;
  for (const SampleArea& area : SampleDirectory::areas()) {
    INT entries = 0;
    folder.areaData(area.areaCode, entries);
    areas += " " + areaCodeText(area.areaCode) + " (" + std::to_string(entries) + ")";
  }
  writeOut(fill(tr("sample directory written to %1:%2, and private subscribers"), {folder.hostPath().string(), areas}) + "\n");
  return exitSuccess;
}
