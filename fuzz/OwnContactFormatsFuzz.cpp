// The TSV and JSON that private export writes, as private import reads them back; the first
// byte chooses the format.

#include <cstdint>

#include "ContactChecks.h"
#include "tools/kestreldir/OwnContactFormats.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const bool json = data[0] & 1;
  std::string bytes;
  std::size_t lines = 0;
  if (!prepared(data + 1, size - 1, true, bytes, lines)) return 0;
  std::vector<Contact> contacts;
  InputProblem problem;
  int read = json ? readJsonContacts(bytes, contacts, problem) : readTsvContacts(bytes, contacts, problem);
  // A JSON contact's place is its object's index, at most one for every two bytes.
  checkRead(read, contacts, problem, size, json ? size : lines);
  return 0;
}
