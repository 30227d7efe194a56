#include "SampleCommand.h"

#include "CommandLine.h"
#include "DataFolder.h"
#include "Output.h"
#include "directory/SampleDirectory.h"

int runSample(const CommandLine& line, const DataFolder& folder) {
  std::string error;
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
