#include "LookupCommand.h"

#include <cerrno>

#include "BatchLookup.h"
#include "CommandLine.h"
#include "DataFolder.h"
#include "LookupAnswer.h"
#include "Output.h"
#include "directory/DirectoryStore.h"
#include "directory/SubscriberRecord.h"
#include "platform/Utf.h"

int runLookup(const CommandLine& line, const DataFolder& folder) {
  if (line.arguments[0] == "-") return runBatchLookup(line, folder);
  LookupOutcome o;
  o.number = line.arguments[0];
  readLookupNumber(o, platform::toUtf16(o.number), line.plan);
  std::string missing, damaged, unreadable;
  if (o.todaysPlan && o.read.kind == NumberKind::mobile) {
    unreadable = folder.unreadablePrivateStore();
    DirectoryStore store(folder.engineFolder(), 0);
    o.found = lookupReportedNumber(store, o.read, o.record) == 1;
    o.isPrivate = o.found;
  } else if (o.row >= 0) {
    DirectoryStore store(folder.engineFolder(), 0);
    // The private entry answers first, as in the engine's lookup; asked once, the private file
    // also says whether the number is private, and that it could be read.
    errno = 0;
    o.isPrivate = store.findPrivate(o.areaCode, o.localNumber, o.record) == 1;
    // A private entry that cannot be read could hide behind any answer. The file was read
    // through, or is not there, when the search leaves errno at 0 or ENOENT; only another
    // failure to open it is asked again, for its message (a missing file costs a search of the
    // data folder each time it is asked for).
    if (!o.isPrivate && errno != 0 && errno != ENOENT) unreadable = folder.unreadablePrivateStore();
    // A number not found is what a caller the directory does not know gives: what the lookup
    // found on the way says why, without the area's files opened and searched again.
    ListedLookup listed;
    o.found = o.isPrivate || store.lookupListed(o.areaCode, o.localNumber, o.record, listed) == 1;
    if (!o.found && !listed.filesOpened) missing = folder.missingAreaFile(o.areaCode);
    if (!o.found && missing.empty()) damaged = folder.damagedEntry(o.areaCode, listed);
  }
  writeOut(line.json ? lookupJson(o) : lookupText(o));
  // The private store is asked first, so its failure is named first; the area's follows.
  if (!unreadable.empty()) {
    int status = reportError(unreadable);
    if (std::string area = o.found ? std::string() : folder.unreadableAreaFile(o.areaCode); !area.empty())
      reportError(area);
    return status;
  }
  if (!missing.empty()) return reportMissingDirectory(o.areaCode, missing);
  if (!damaged.empty()) return reportError(damaged);
  // A number not found in a damaged index may be there all the same.
  int status = o.found ? exitSuccess : exitNotFound;
  if (!o.found && o.row >= 0) {
    for (const std::string& damage : folder.indexDamage(o.areaCode)) status = reportError(damage);
  }
  return status;
}
