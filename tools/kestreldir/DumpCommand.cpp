/*
 * Writes an area's entries to standard output, reading them one at a time through its index. Each
 * entry leads to a record that is read, decoded with the folder's key and formatted; an entry that
 * fails is skipped and counted, so the rest still comes out. The index's own damage is reported
 * after the entries, and either kind of damage makes reportError's value the result.
 */
#include "DumpCommand.h"

#include <cstdio>

#include "CommandLine.h"
#include "DataFolder.h"
#include "Output.h"
#include "device/files.h"
#include "directory/AreaFiles.h"
#include "directory/DataFiles.h"
#include "directory/DirectoryRecord.h"
#include "directory/IndexFile.h"
#include "directory/RecordKey.h"
#include "directory/SubscriberRecord.h"
#include "messages/Messages.h"
#include "platform/Utf.h"

namespace {

using messages::fill;
using messages::tr;

// A TSV field may not hold the characters that delimit fields and lines; a space keeps the
// line one that build takes back.
std::string tsvField(std::u16string_view text) { return plainText(text, u' '); }

}  // namespace

int runDump(const CommandLine& line, const DataFolder& folder) {
  // The caller has to have set an area.
  INT areaCode = *line.area;
  std::u16string recordPath = recordFilePath(folder.engineFolder(), areaCode);
  device::FileStream index, records;
  if (!openAreaFiles(folder.engineFolder(), areaCode, index, records)) {
    std::string missing = folder.missingAreaFile(areaCode);
    // Both files may open when tried again one by one; the record file's name is then given.
    return reportError(fill(tr("%1: cannot be opened"), {missing.empty() ? folder.displayName(recordPath) : missing}));
  }

  RecordKey key = RecordKey::load(folder.engineFolder());
  INT count = IndexFile::entryCount(index.get());
  INT unreadable = 0;
  std::string out;
  for (INT i = 0; i < count; ++i) {
    IndexEntry entry{};
    BYTE buffer[recordBufferSize] = {};
    SubscriberRecord record;
    record.clearTexts();
    // The steps run in this order and stop at the first failure, since each works on what the one
    // before filled in.
    if (!IndexFile::readEntry(index.get(), i, entry) || !readDirectoryRecord(records.get(), entry, buffer) ||
        !decodeDirectoryRecord(buffer, static_cast<int>(entry.length), record, key)) {
      // What is whole is dumped, so that it can be saved and built again; the damage is named.
      if (++unreadable <= kDamageLinesShown) {
        // Rows gathered so far are written and flushed first, so the error line comes after them
        // and not ahead of them.
        writeOut(out);
        out.clear();
        std::fflush(stdout);
        reportError(folder.damagedEntryText(recordPath, i, entry));
      }
      continue;
    }
    // The number and the area are set from the index entry and the command line after decoding.
    record.localNumber = entry.localNumber;
    record.areaCode = areaCode;
    if (line.json) {
      out += recordJson(record) + "\n";
    } else {
      out += std::to_string(record.localNumber) + "\t" + tsvField(nameOf(record)) + "\t" + tsvField(addressOf(record)) +
             "\n";
    }
    if (out.size() >= kOutputChunk) {
      writeOut(out);
      out.clear();
    }
  }
  writeOut(out);
  std::fflush(stdout);
  int status = exitSuccess;
  for (const std::string& damage : folder.indexDamage(areaCode)) status = reportError(damage);
  // The total picks the wording: "1 of 1 entry", but "1 of 5 entries".
  if (unreadable > 0)
    return reportError(fill(count == 1 ? tr("%1: %2 of %3 entry damaged") : tr("%1: %2 of %3 entries damaged"),
                            {folder.displayName(recordPath), std::to_string(unreadable), std::to_string(count)}) +
                       (unreadable > kDamageLinesShown
                            ? fill(tr(" (the first %1 named above)"), {std::to_string(kDamageLinesShown)})
                            : ""));
  return status;
}
