// vCard files as private import reads them: folding, quoted-printable, CHARSET, structure.

#include <cstdint>

#include "ContactChecks.h"
#include "tools/kestreldir/VcardReader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string bytes;
  std::size_t lines = 0;
  if (!prepared(data, size, false, bytes, lines)) return 0;
  std::vector<Contact> contacts;
  InputProblem problem;
  int read = readVcards(bytes, contacts, problem);
  // A quoted-printable or converted value may grow by the conversion, never beyond 2 units a byte.
  checkRead(read, contacts, problem, 2 * size, lines);
  return 0;
}
