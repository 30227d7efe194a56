// kestreldir: the subscriber directory from the command line, over the same engine as the
// program.

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "AreasCommand.h"
#include "BuildCommand.h"
#include "CallsCommand.h"
#include "ContactExport.h"
#include "ContactImport.h"
#include "CommandLine.h"
#include "DataFolder.h"
#include "DumpCommand.h"
#include "LookupCommand.h"
#include "Output.h"
#include "PrivateCommands.h"
#include "SampleCommand.h"
#include "SearchCommand.h"
#include "messages/Messages.h"
#include "platform/MappedFile.h"

namespace {

using messages::fill;
using messages::tr;

int dispatch(const CommandLine& line, const DataFolder& folder) {
  switch (line.command) {
    case Command::lookup:
      return runLookup(line, folder);
    case Command::search:
      return runSearch(line, folder);
    case Command::areas:
      return runAreas(line, folder);
    case Command::privateList:
      return runPrivateList(line, folder);
    case Command::privateAdd:
      return runPrivateAdd(line, folder);
    case Command::privateDelete:
      return runPrivateDelete(line, folder);
    case Command::privateImport:
      return runPrivateImport(line, folder);
    case Command::privateExport:
      return runPrivateExport(line, folder);
    case Command::build:
      return runBuild(line, folder);
    case Command::dump:
      return runDump(line, folder);
    case Command::sample:
      return runSample(line, folder);
    case Command::calls:
    case Command::callsClear:
    case Command::none:
      break;
  }
  return exitError;
}

// Commands that make the data folder when it is missing.
bool createsFolder(Command c) {
  return c == Command::sample || c == Command::build || c == Command::privateAdd || c == Command::privateImport;
}

// Lookups, searches and the area list write the directory's own UTF-8 and read nothing in the
// locale's character set; the others may (the import's readers, the case of a byte).
bool usesCharacterSet(Command c) { return c != Command::lookup && c != Command::search && c != Command::areas; }

// Output that did not arrive (a full disk, a closed pipe) is a failure, not a result.
int delivered(int status) {
  if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return status;
  const int error = errno;
  // --version and --help write before the language is chosen; the system's words follow it.
  messages::chooseLanguage();
  return reportError(fill(tr("standard output: write error: %1"), {std::strerror(error)}));
}

}  // namespace

int main(int argc, char** argv) {
  // A file grown past the size limit (ulimit -f) fails its write with EFBIG, which is
  // reported with the file's name, instead of ending the tool without a word.
  std::signal(SIGXFSZ, SIG_IGN);
  // The tool ends with its command: the files it mapped go with the process.
  platform::leaveMappingsToExit();
  CommandLine line;
  std::string error;
  if (!parseCommandLine(argc, argv, line, error)) {
    return reportError(fill(tr("%1 (see kestreldir --help)"), {error}));
  }
  if (line.version) {
    writeOut(versionText());
    return delivered(exitSuccess);
  }
  if (line.help) {
    writeOut(usageText(line.command));
    return delivered(exitSuccess);
  }
  // Before the work, whose failures quote the system's own messages in the same language.
  if (usesCharacterSet(line.command)) messages::chooseCharacterSet();
  messages::chooseLanguage();
  if (!resolveNumberPlan(line, std::getenv(kPlanVariable), error)) return reportError(fill(tr("%1 (see kestreldir --help)"), {error}));
  // The call log is the device's, beside its data folder: the command finds both itself.
  if (line.command == Command::calls || line.command == Command::callsClear) return delivered(runCalls(line));
  DataFolder folder;
  if (!folder.open(line.dataFolder, createsFolder(line.command), error)) return reportError(error);
  return delivered(dispatch(line, folder));
}
