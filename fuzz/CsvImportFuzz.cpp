// CSV as private import (contacts by their header) and build (number, name, address) read it.

#include <cstdint>

#include "ContactChecks.h"
#include "tools/kestreldir/BuildCommand.h"
#include "tools/kestreldir/CsvContacts.h"
#include "tools/kestreldir/CsvReader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string bytes;
  std::size_t lines = 0;
  if (!prepared(data, size, true, bytes, lines)) return 0;
  std::vector<Contact> contacts;
  InputProblem problem;
  // checkRead takes contacts and problem by reference, so it sees what the reader left in them
  // whatever order the arguments are evaluated in.
  checkRead(readCsvContacts(bytes, contacts, problem), contacts, problem, size, lines);

  std::vector<CsvRecord> records;
  if (!readCsvRecords(bytes, csvDelimiter(bytes), records, problem)) return 0;
  for (const CsvRecord& r : records) {
    // A record without fields aborts here, which makes fields[0] below valid; its line may be at
    // most one past the last.
    if (r.line > lines + 1 || r.fields.empty()) std::abort();
    std::int32_t local = 0;
    std::string error;
    if (!parseNumberField(r.fields[0], 64, local, error) && error.empty()) std::abort();
  }
  return 0;
}
