// Number texts as typed, logged or received: parsing never reads past the text, and a row
// comes with a code of that row and a local number read from the text.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "directory/AreaCodeTable.h"
#include "directory/NumberParser.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::u16string text;
  for (std::size_t i = 0; i + 1 < size; i += 2) text.push_back(static_cast<char16_t>(data[i] | (data[i + 1] << 8)));
  // Single bytes as units too, so that digit texts are found quickly.
  std::u16string narrow(data, data + size);
  for (const std::u16string& t : {text, narrow}) {
    std::u16string zeroEnded = t.substr(0, t.find(u'\0'));
    INT areaCode = -7, localNumber = -7;
    int row = parseNumber(zeroEnded.c_str(), areaCode, localNumber);
    if (row >= 0 && (row >= AreaCodeTable::rowCount || AreaCodeTable::code(row) != areaCode)) std::abort();
    if (row < 0 && (areaCode != -7 || localNumber != -7)) std::abort();
    for (int count = -1; count <= static_cast<int>(zeroEnded.size()); ++count) decimalValue(zeroEnded.c_str(), count);
  }
  return 0;
}
