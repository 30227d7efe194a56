#include "DumpCommand.h"

#include "CommandLine.h"
#include "DataFolder.h"
#include "Output.h"
#include "device/files.h"
#include "directory/DataFiles.h"
#include "directory/DirectoryRecord.h"
#include "directory/IndexFile.h"
#include "directory/RecordKey.h"
#include "directory/SubscriberRecord.h"
#include "platform/Utf.h"

namespace {

// A TSV field may not hold the characters that delimit fields and lines; a space keeps the
// line one that build takes back.
std::string tsvField(std::u16string_view text) { return plainText(text, u' '); }

}  // namespace

int runDump(const CommandLine& line, const DataFolder& folder) {
  INT areaCode = *line.area;
  std::u16string indexPath = indexFilePath(folder.engineFolder(), areaCode);
  std::u16string recordPath = recordFilePath(folder.engineFolder(), areaCode);
  device::FileStream index = device::openFile(indexPath.c_str(), u"rb");
  if (!index) return reportError(folder.displayName(indexPath) + ": cannot be opened");
  device::FileStream records = device::openFile(recordPath.c_str(), u"rb");
  if (!records) return reportError(folder.displayName(recordPath) + ": cannot be opened");

  RecordKey key = RecordKey::load(folder.engineFolder());
  INT count = IndexFile::entryCount(index.get());
  INT unreadable = 0;
  INT firstUnreadable = -1;
  std::string out;
  for (INT i = 0; i < count; ++i) {
    IndexEntry entry{};
    BYTE buffer[recordBufferSize] = {};
    SubscriberRecord record;
    record.clearTexts();
    if (!IndexFile::readEntry(index.get(), i, entry) || !readDirectoryRecord(records.get(), entry, buffer) ||
        !decodeDirectoryRecord(buffer, static_cast<int>(entry.length), record, key)) {
      if (unreadable++ == 0) firstUnreadable = i;
      continue;
    }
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
  // However many entries are damaged, the user reads one line about them.
  if (unreadable > 0)
    return reportError(folder.displayName(indexPath) + ": entry " + std::to_string(firstUnreadable) +
                       " does not lead to a readable record" +
                       (unreadable > 1 ? " (" + std::to_string(unreadable) + " entries in all)" : ""));
  return exitSuccess;
}
